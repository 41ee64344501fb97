#include "fileio/stream/io_status.h"

#include <cstring>

namespace Vantrel::FileIO {
namespace {

struct StatusText {
    IoStatus status;
    const char* text;
};

constexpr StatusText statusTexts[] = {
    {IoStatus::Ok, ""},
    {IoStatus::Unknown, "Sorry. No help in figuring out the problem . . ."},
    {IoStatus::CannotOpen, "Cannot open file. Existence? Permissions? Memory? . . ."},
    {IoStatus::NotOpenForReading, "Is the file open for reading? . . ."},
    {IoStatus::AtEndOfFile, "At end-of-file."},
    {IoStatus::NotOpenForWriting, "Is the file open for writing? . . ."},
    {IoStatus::NoSpace, "No more space? . . ."},
    {IoStatus::FlushFailed, "Error on flush."},
    {IoStatus::InvalidFormat, "Invalid format."},
    {IoStatus::MatchingFailure, "Matching failure in format."},
    {IoStatus::FormatTooBig, "Format size too big - couldn't allocate memory."},
    {IoStatus::NoMemoryForNumber, "Not enough memory to print number."},
    {IoStatus::NoMemoryForString, "Not enough memory to print string."},
    {IoStatus::NotEnoughArguments, "Not enough arguments for format."},
    {IoStatus::UnsupportedDirective, "Unsupported directive in format."},
    {IoStatus::WidthNaN, "Bad width - NaN."},
    {IoStatus::WidthMinusInf, "Bad width - -Inf."},
    {IoStatus::WidthInf, "Bad width - Inf."},
    {IoStatus::WidthOutOfRange, "Bad width - outside range of integer."},
    {IoStatus::WidthEmpty, "Bad width - empty argument."},
    {IoStatus::PrecisionNaN, "Bad precision - NaN."},
    {IoStatus::PrecisionMinusInf, "Bad precision - -Inf."},
    {IoStatus::PrecisionInf, "Bad precision - Inf."},
    {IoStatus::PrecisionOutOfRange, "Bad precision - outside range of integer."},
    {IoStatus::PrecisionEmpty, "Bad precision - empty argument."},
    {IoStatus::OffsetNaN, "Offset is bad - NaN."},
    {IoStatus::OffsetBeforeStart, "Offset is bad - before beginning-of-file."},
    {IoStatus::OffsetAfterEnd, "Offset is bad - after end-of-file or last character written."},
    {IoStatus::OffsetNotInteger, "Offset not an integer."},
    {IoStatus::EmptyArgument, "Empty argument."},
    {IoStatus::UngetFailed, "Ungetc failed."},
    {IoStatus::CarryWriteFailed, "Write of carry byte failed."},
    {IoStatus::BinaryFileRequired, "Operation requires a binary file."},
    {IoStatus::SeekInPlaceFailed, "Fseek failed with 0 offset from current."},
    {IoStatus::ReadOnUpdateFailed, "Read on update failed."},
    {IoStatus::SeekBackFailed, "Fseek failed with -1 offset from current."},
    {IoStatus::SkipOnWriteFailed, "Fseek failed for skip on write."},
    {IoStatus::InvalidCharacter, "Invalid character encountered during Unicode conversion."},
    {IoStatus::TruncatedCharacter, "Truncated character encountered during Unicode conversion."},
    {IoStatus::IllegalCharacter, "Illegal character encountered during Unicode conversion."},
    {IoStatus::InvalidTableFormat, "Invalid table format encountered during Unicode conversion."},
    {IoStatus::ConversionOverflow, "Buffer overflow encountered during Unicode conversion."},
    {IoStatus::ConversionFailed, "Unknown error encountered during Unicode conversion."},
    {IoStatus::NumberedArgumentNotScalar,
     "Numbered argument specification may not be used with nonscalar arguments."},
    {IoStatus::NumberedArgumentMissing,
     "Numbered argument specification greater than number of arguments."},
    {IoStatus::InternalError, "Internal error - please report this problem to the VANTREL!"},
};

}  // namespace

const char* ioErrorMessage(IoStatus status) {
    for (const StatusText& row : statusTexts) {
        if (row.status == status) return row.text;
    }
    return std::strerror(static_cast<int>(status));
}

}  // namespace Vantrel::FileIO
