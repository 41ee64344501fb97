#include "fileio/stream/tcodn_stream.h"

#include <algorithm>
#include <bit>
#include <clocale>
#include <span>

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "korvex/services.h"
#include "korvex/unicode.h"

namespace Vantrel::FileIO {
namespace {

constexpr int asciiCount = 128;
/// What a character beyond the Basic Multilingual Plane is read as.
constexpr char16_t substitute = 0x1A;
constexpr char16_t replacementCharacter = 0xFFFD;

/// The byte-order marks of UTF-16 and of UTF-32, big-endian first.
constexpr std::array<std::string_view, 2> utf16Marks{"\xFE\xFF", "\xFF\xFE"};
constexpr std::array<std::string_view, 2> utf32Marks{std::string_view("\0\0\xFE\xFF", 4),
                                                     std::string_view("\xFF\xFE\0\0", 4)};

/// The marks of a converter that takes its byte order from the data, or none.
const std::array<std::string_view, 2>* marksOf(UConverterType type) {
    switch (type) {
        case UCNV_UTF16: return &utf16Marks;
        case UCNV_UTF32: return &utf32Marks;
        default: return nullptr;
    }
}

/// What numbers are written with, in any case, and the white space that may come before them.
constexpr std::string_view numberCharacters =
    "\t\n\v\f\r %+-.0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

/// The units or bytes that go through the converter in one call.
constexpr std::size_t conversionStep = 4096;

/// Formatted numbers have a decimal point, whatever locale the host chose.
void useClassicNumbers() {
    if (std::string_view(std::setlocale(LC_NUMERIC, nullptr)) != "C") {
        std::setlocale(LC_NUMERIC, "C");
    }
}

bool mapsToItself(UConverter* converter, char ascii) {
    const auto unit = static_cast<char16_t>(ascii);
    char16_t decoded = 0;
    char encoded = 0;
    UErrorCode status = U_ZERO_ERROR;
    return ucnv_toUChars(converter, &decoded, 1, &ascii, 1, &status) == 1 && decoded == unit &&
           ucnv_fromUChars(converter, &encoded, 1, &unit, 1, &status) == 1 && encoded == ascii;
}

/// Leaves one substitute of each surrogate pair, and returns the new length.
std::size_t filterSurrogates(std::span<char16_t> units) {
    std::size_t kept = 0;
    for (const char16_t unit : units) {
        if (!U16_IS_TRAIL(unit)) units[kept++] = U16_IS_LEAD(unit) ? substitute : unit;
    }
    return kept;
}

/// Drops the second half of a surrogate pair that the converter had no room for.
void dropHeldUnit(UConverter* converter) {
    char16_t unit;
    char16_t* target = &unit;
    const char* none = "";
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, target + 1, &none, none, nullptr, false, &status);
}

}  // namespace

Converter openConverter(const std::string& encoding) {
    const char* name = encoding.empty() ? svGetDefaultCharacterSet() : encoding.c_str();
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_SUCCESS(status)) return converter;
    if (encoding.empty()) {
        kaErrMsgIdAndTxt("KORVEX:iofun:InvalidDefaultEncoding",
                         "The default encoding('%s') is not valid.", name);
    }
    kaErrMsgIdAndTxt("KORVEX:iofun:InvalidEncoding", "The encoding '%s' is not valid.", name);
}

TcodnStream::TcodnStream(Converter converter)
    : converter_(std::move(converter)),
      type_(ucnv_getType(converter_.get())),
      unitBytes_(static_cast<std::size_t>(ucnv_getMinCharSize(converter_.get()))) {
    useClassicNumbers();
    findPlainBytes();
}

void TcodnStream::findPlainBytes() {
    switch (type_) {
        case UCNV_UTF8:
        case UCNV_LATIN_1:
        case UCNV_US_ASCII: std::fill_n(plain_.begin(), asciiCount, true); break;
        case UCNV_SBCS:
        case UCNV_MBCS:
            // Some of these tables exchange control characters, and some are not ASCII at all.
            for (int c = 0; c < asciiCount; ++c) {
                plain_[c] = mapsToItself(converter_.get(), static_cast<char>(c));
            }
            break;
        default: break;  // In the others, what a byte means depends on what came before.
    }
    asciiIsPlain_ = std::all_of(plain_.begin(), plain_.begin() + asciiCount, std::identity());
    numbersArePlain_ = std::ranges::all_of(numberCharacters, [this](char c) { return isPlain(c); });
}

std::size_t TcodnStream::plainPrefixLengthByTable(std::string_view bytes,
                                                  bool stopAtLineEnd) const {
    const auto stops = [&](char c) {
        return !isPlain(c) || (stopAtLineEnd && (c == '\n' || c == '\r'));
    };
    return static_cast<std::size_t>(std::ranges::find_if(bytes, stops) - bytes.begin());
}

const char* TcodnStream::encodingName() const {
    UErrorCode status = U_ZERO_ERROR;
    const char* ownName = ucnv_getName(converter_.get(), &status);
    const auto nameIn = [&](const char* standard, const char* fallback) {
        const char* name = ucnv_getStandardName(ownName, standard, &status);
        return name ? name : fallback;
    };
    // A registered character set goes by its preferred name, and a code page by its number.
    const char* registered = nameIn("IANA", nullptr);
    return registered ? nameIn("MIME", registered) : nameIn("WINDOWS", ownName);
}

void TcodnStream::setConversionError(UErrorCode status) {
    switch (status) {
        case U_INVALID_CHAR_FOUND: return setError(IoStatus::InvalidCharacter);
        case U_TRUNCATED_CHAR_FOUND: return setError(IoStatus::TruncatedCharacter);
        case U_ILLEGAL_CHAR_FOUND: return setError(IoStatus::IllegalCharacter);
        case U_INVALID_TABLE_FORMAT: return setError(IoStatus::InvalidTableFormat);
        default: return setError(IoStatus::ConversionFailed);
    }
}

// ---- Writing ------------------------------------------------------------------------------------

std::size_t TcodnStream::writeChars(std::u16string_view text) {
    if (type_ == UCNV_UTF16) return write(text.size(), text.data(), sizeof(char16_t));

    std::size_t written = 0;
    while (written < text.size()) {
        const std::u16string_view piece = text.substr(written, conversionStep);
        if (!encodeChars(piece)) break;
        written += piece.size();
    }
    return written;
}

/// Writes at most `conversionStep` characters.
bool TcodnStream::encodeChars(std::u16string_view text) {
    std::array<char, conversionStep> bytes;
    const auto isPlainUnit = [this](char16_t unit) { return unit < asciiCount && plain_[unit]; };
    if (!encoderWaits_ && std::ranges::all_of(text, isPlainUnit)) {
        std::ranges::copy(text, bytes.begin());
        return write(text.size(), bytes.data(), 1) == text.size();
    }

    const char16_t* source = text.data();
    UErrorCode status;
    do {
        char* target = bytes.data();
        status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter_.get(), &target, bytes.data() + bytes.size(), &source,
                         text.data() + text.size(), nullptr, false, &status);
        const auto length = static_cast<std::size_t>(target - bytes.data());
        if (write(length, bytes.data(), 1) < length) {
            ucnv_resetFromUnicode(converter_.get());
            return false;
        }
    } while (status == U_BUFFER_OVERFLOW_ERROR);

    encoderWaits_ = ucnv_fromUCountPending(converter_.get(), &status) > 0;
    if (U_FAILURE(status)) setConversionError(status);
    return U_SUCCESS(status);
}

bool TcodnStream::writeAscii(std::string_view text) {
    if (!encoderWaits_ && std::ranges::all_of(text, [this](char c) { return isPlain(c); })) {
        return write(text.size(), text.data(), 1) == text.size();
    }
    std::array<char16_t, conversionStep> units;
    while (!text.empty()) {
        const std::string_view piece = text.substr(0, units.size());
        std::ranges::copy(piece, units.begin());
        if (writeChars({units.data(), piece.size()}) < piece.size()) return false;
        text.remove_prefix(piece.size());
    }
    return true;
}

// ---- Reading ------------------------------------------------------------------------------------

std::size_t TcodnStream::decodeChars(char16_t* destination, std::size_t count) {
    std::size_t produced = 0;
    while (produced < count) {
        const std::string_view bytes = peek().substr(0, count - produced);
        if (bytes.empty()) break;

        const std::size_t plainCount = plainPrefixLength(bytes, false);
        widenAscii(bytes.substr(0, plainCount), destination + produced);
        consume(plainCount);
        produced += plainCount;
        if (plainCount == bytes.size()) continue;

        if (type_ != UCNV_UTF8) {
            return produced + convertToUnicode({destination + produced, count - produced}).chars;
        }
        destination[produced++] = decodeUtf8().unit;
    }
    return produced;
}

std::optional<DecodedChar> TcodnStream::decodeChar() {
    if (window().empty()) return std::nullopt;
    if (type_ == UCNV_UTF8) return decodeUtf8();

    char16_t unit;
    const Converted converted = convertToUnicode({&unit, 1});
    if (converted.chars == 0) return std::nullopt;
    // Any number of shift sequences may precede a character, more than can be given back.
    return DecodedChar{unit, std::min(converted.bytes, unreadLimit)};
}

/// There must be a byte in the window.
DecodedChar TcodnStream::decodeUtf8() {
    for (std::size_t wanted = 1;;) {
        const std::string_view bytes = peek(wanted).substr(0, U8_MAX_LENGTH);
        std::size_t length = 0;
        UChar32 code;
        U8_NEXT(bytes, length, bytes.size(), code);

        const bool mayGoOn = code < 0 && length == bytes.size() && U8_IS_LEAD(bytes.front());
        if (mayGoOn && bytes.size() >= wanted) {
            wanted = bytes.size() + 1;
            continue;
        }
        consume(length);
        if (code < 0) return {replacementCharacter, length};
        return {U_IS_BMP(code) ? static_cast<char16_t>(code) : substitute, length};
    }
}

/// Fills the destination unless the data ends. The converter is never fed more bytes than there
/// are characters missing, so it cannot run ahead.
TcodnStream::Converted TcodnStream::convertToUnicode(std::span<char16_t> destination) {
    if (marksOf(type_) && !byteOrder_) settleByteOrder();
    Converted done{};
    for (bool atEnd = false; !atEnd && done.chars < destination.size();) {
        const std::size_t step = std::min(destination.size() - done.chars, conversionStep);
        const std::string_view bytes = peek().substr(0, step);
        atEnd = bytes.empty();

        char16_t* const first = destination.data() + done.chars;
        char16_t* target = first;
        const char* source = bytes.data();
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(converter_.get(), &target, first + step, &source, source + bytes.size(),
                       nullptr, atEnd, &status);
        if (target != first && U16_IS_LEAD(target[-1])) dropHeldUnit(converter_.get());
        // The flush at the end of the data resets the converter, which forgets the byte order
        // that what is given back must be read in again.
        if (atEnd && byteOrder_) tellByteOrder();

        const auto used = static_cast<std::size_t>(source - bytes.data());
        consume(used);
        done.bytes += used;
        done.chars += filterSurrogates({first, target});
        if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR) {
            setConversionError(status);
            break;
        }
    }
    done.bytes -= giveBackPendingBytes(done.bytes);
    return done;
}

/// After an invalid sequence the converter may hold bytes that belong to the next character. It
/// counts them, except the start of a unit of UTF-16 or UTF-32 that follows an unpaired surrogate:
/// before the end of the data, only the bytes taken short of a whole unit show that.
std::size_t TcodnStream::giveBackPendingBytes(std::size_t taken) {
    UErrorCode status = U_ZERO_ERROR;
    int pending = ucnv_toUCountPending(converter_.get(), &status);
    if (pending <= 0 && !atEof()) pending = static_cast<int>(taken % unitBytes_);
    if (pending <= 0) return 0;
    ucnv_resetToUnicode(converter_.get());
    if (byteOrder_) tellByteOrder();
    unread(static_cast<std::size_t>(pending));
    return static_cast<std::size_t>(pending);
}

/// UTF-16 is written in the machine's byte order and without a mark, and is read back in that
/// order unless the data begins with a mark. Left to itself, the converter would take big-endian.
/// UTF-32 is written with a mark, and read big-endian without one.
void TcodnStream::settleByteOrder() {
    const auto& marks = *marksOf(type_);
    const std::size_t width = marks.front().size();
    const std::string_view start = peek(width).substr(0, width);
    if (start.size() < width) return;
    if (const auto mark = std::ranges::find(marks, start); mark != marks.end()) {
        // The mark is no part of the first character, so that giving that back leaves it behind.
        byteOrder_ = *mark;
        consume(width);
    } else {
        byteOrder_ = type_ == UCNV_UTF32                       ? std::string_view()
                     : std::endian::native == std::endian::big ? marks.front()
                                                               : marks.back();
    }
    tellByteOrder();
}

std::optional<TcodnStream::UnitLayout> TcodnStream::unitLayout() {
    switch (type_) {
        case UCNV_UTF16_BigEndian: return UnitLayout{2, true};
        case UCNV_UTF16_LittleEndian: return UnitLayout{2, false};
        case UCNV_UTF32_BigEndian: return UnitLayout{4, true};
        case UCNV_UTF32_LittleEndian: return UnitLayout{4, false};
        default: break;
    }
    const auto* marks = marksOf(type_);
    if (!marks) return std::nullopt;
    if (!byteOrder_) settleByteOrder();
    if (!byteOrder_) return std::nullopt;
    // UTF-32 without a mark is big-endian, as the converter takes it.
    return UnitLayout{unitBytes_, byteOrder_->empty() || *byteOrder_ == marks->front()};
}

void TcodnStream::restartDecoding() {
    ucnv_resetToUnicode(converter_.get());
    byteOrder_.reset();
}

/// The converter takes a mark as the byte order, and produces nothing for it.
void TcodnStream::tellByteOrder() {
    if (byteOrder_->empty()) return;
    const char* source = byteOrder_->data();
    char16_t unit;
    char16_t* target = &unit;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter_.get(), &target, target + 1, &source, source + byteOrder_->size(),
                   nullptr, false, &status);
}

std::size_t TcodnStream::readChars(OutputBuffer& out, std::size_t count) {
    return out.fill(count, [this](void* room, std::size_t chars) {
        return decodeChars(static_cast<char16_t*>(room), chars);
    });
}

void TcodnStream::skipWhitespace() {
    while (readCharIf(vlu_isspace)) continue;
}

std::size_t TcodnStream::readWord(OutputBuffer& out, std::size_t maxChars) {
    skipWhitespace();
    return readCharsWhile(out, maxChars, [](char16_t c) { return !vlu_isspace(c); });
}

}  // namespace Vantrel::FileIO
