#include "fileio/scan/input_string_stream.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "korvex/ascii.h"
#include "korvex/unicode.h"

#include "fileio/stream/output_buffer.h"

namespace Vantrel::FileIO {
namespace {

constexpr std::size_t maxBytesPerUnit = 3;

/// The control characters in question are few, so most bytes need no look-up.
bool isSpaceByte(char byte) {
    return byte == ' ' || (byte > 0 && byte < ' ' && vlu_isspace(static_cast<char32_t>(byte)));
}

/// What `ut_strtod` gives, with the plain decimal numbers that most texts hold read in place: for
/// them it does just this.
inline ParsedNumber parseDouble(std::string_view field) {
    const std::size_t sign = field.starts_with('-');
    if (field.size() > sign && (isAsciiDigit(field[sign]) || field[sign] == '.')) {
        double value = 0;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (error == std::errc{}) return {value, static_cast<std::size_t>(end - field.data())};
    }
    return ut_strtod(field);
}

}  // namespace

inputStringStream::inputStringStream(std::u16string_view text) : TcodnStream("UTF-8") {
    bytes_.reset(
        static_cast<char*>(utOutOfMemoryCheck(utMalloc(text.size() * maxBytesPerUnit + 1))));
    bytes_.get()[utf16_to_lcp_n(text, bytes_.get())] = '\0';
    setWindow(bytes_.get());
}

/// Passes over white space, and shows the bytes that the number may take.
inline std::string_view inputStringStream::nextField(const ScanItem& item) {
    const std::string_view rest = window();
    consume(std::ranges::find_if_not(rest, isSpaceByte) - rest.begin());
    return window().substr(0, item.width);
}

template <class T>
std::optional<T> inputStringStream::accept(T value, std::size_t length) {
    consume(length);
    if (length > 0) return value;
    setError(window().empty() ? IoStatus::Ok : IoStatus::MatchingFailure);
    return std::nullopt;
}

template <class T>
std::optional<T> inputStringStream::scanInteger(const ScanItem& item, int base,
                                                T (*convert)(const char*, char**, int)) {
    const std::string_view field = nextField(item);
    // The C library reads up to a NUL, so one stands at the end of the field meanwhile.
    char& afterField = bytes_.get()[field.data() + field.size() - bytes_.get()];
    const char saved = std::exchange(afterField, '\0');
    char* end = nullptr;
    const T value = convert(field.data(), &end, base);
    afterField = saved;
    return accept(value, end - field.data());
}

std::optional<double> inputStringStream::scanFloat(const ScanItem& item) {
    const auto [value, length] = parseDouble(nextField(item));
    return accept(value, length);
}

// The loop of the base, with its calls made here.
std::size_t inputStringStream::scanFloats(const ScanItem& item, OutputBuffer& out,
                                          std::size_t most) {
    std::size_t done = 0;
    for (; done < most; ++done) {
        const auto [value, length] = parseDouble(nextField(item));
        if (!accept(value, length)) break;
        out.append(value);
    }
    return done;
}

std::optional<std::int64_t> inputStringStream::scanSigned(const ScanItem& item, int base) {
    return scanInteger(item, base, std::strtol);
}

std::optional<std::uint64_t> inputStringStream::scanUnsigned(const ScanItem& item, int base) {
    return scanInteger(item, base, std::strtoul);
}

std::size_t inputStringStream::charactersConsumed() const {
    const std::string_view consumed(bytes_.get(), window().data());
    std::size_t units = 0;
    for (std::size_t i = 0; i < consumed.size();) {
        UChar32 c = 0;
        U8_NEXT_OR_FFFD(consumed, i, consumed.size(), c);
        units += U16_LENGTH(c);
    }
    return units;
}

}  // namespace Vantrel::FileIO
