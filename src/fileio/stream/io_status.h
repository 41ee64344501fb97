// The codes by which the file and format layers report failure without raising an error.
#pragma once

#include <cerrno>
#include <cstdint>

namespace Vantrel::FileIO {

/// Zero, one of the negative codes below, or a positive value of `errno`.
enum class IoStatus : std::int32_t {
    Ok = 0,
    Unknown = -1,
    CannotOpen = -2,
    NotOpenForReading = -3,
    AtEndOfFile = -4,
    NotOpenForWriting = -5,
    NoSpace = -6,
    FlushFailed = -7,
    InvalidFormat = -8,
    MatchingFailure = -9,
    FormatTooBig = -10,
    NoMemoryForNumber = -11,
    NoMemoryForString = -12,
    NotEnoughArguments = -13,
    UnsupportedDirective = -14,
    WidthNaN = -15,
    WidthMinusInf = -16,
    WidthInf = -17,
    WidthOutOfRange = -18,
    WidthEmpty = -19,
    PrecisionNaN = -20,
    PrecisionMinusInf = -21,
    PrecisionInf = -22,
    PrecisionOutOfRange = -23,
    PrecisionEmpty = -24,
    OffsetNaN = -25,
    OffsetBeforeStart = -26,
    OffsetAfterEnd = -27,
    OffsetNotInteger = -28,
    EmptyArgument = -29,
    UngetFailed = -30,
    CarryWriteFailed = -31,
    BinaryFileRequired = -32,
    SeekInPlaceFailed = -33,
    ReadOnUpdateFailed = -34,
    SeekBackFailed = -35,
    SkipOnWriteFailed = -36,
    InvalidCharacter = -37,
    TruncatedCharacter = -38,
    IllegalCharacter = -39,
    InvalidTableFormat = -40,
    ConversionOverflow = -41,
    ConversionFailed = -42,
    NumberedArgumentNotScalar = -43,
    NumberedArgumentMissing = -44,
    InternalError = -45,
};

/// What the system call that just failed left in `errno`.
inline IoStatus statusOfErrno() {
    return static_cast<IoStatus>(errno);
}

/// `status` if it tells of a failure, and otherwise `fallback`.
constexpr IoStatus orElse(IoStatus status, IoStatus fallback) {
    return status != IoStatus::Ok ? status : fallback;
}

/// The static text of a status; empty for `Ok`.
const char* ioErrorMessage(IoStatus status);

}  // namespace Vantrel::FileIO
