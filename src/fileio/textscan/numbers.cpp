#include "fileio/textscan/numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "korvex/ut.h"

namespace Vantrel::FileIO {
namespace {

constexpr std::array<double, 16> powersOfTen{1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

bool isSign(int byte) {
    return byte == '+' || byte == '-';
}

/// The digits of a number, without regard to its decimal point.
struct Digits {
    std::uint64_t value = 0;  ///< Wraps around when there are too many.
    std::size_t count = 0;

    /// Adds those of `bytes` from `offset` on, and returns where they end.
    std::size_t scan(std::string_view bytes, std::size_t offset) {
        for (; offset < bytes.size(); ++offset, ++count) {
            const auto digit = static_cast<unsigned char>(bytes[offset]) - unsigned{'0'};
            if (digit > 9) break;
            value = 10 * value + digit;
        }
        return offset;
    }

    /// Adds those from `offset` up to `limit` at most, and returns where they end.
    std::size_t scan(TextscanStream& source, std::size_t offset, std::size_t limit) {
        while (offset < limit) {
            // The bytes in memory first; past them, one look further decides whether to go on.
            const std::string_view bytes = source.buffered().substr(0, limit);
            offset = scan(bytes, offset);
            if (offset < bytes.size()) break;
            if (offset < limit && source.byteAt(offset) == TextscanStream::endOfData) break;
        }
        return offset;
    }

    /// The number of `size` bytes that these digits make when the last `count - wholeDigits`
    /// follow the decimal point. There must be fewer than 16 of them.
    ScannedNumber decimal(std::size_t wholeDigits, bool negative, std::size_t size) const {
        // Both operands are exact, so their quotient is correctly rounded.
        const double magnitude = static_cast<double>(static_cast<std::int64_t>(value)) /
                                 powersOfTen[count - wholeDigits];
        return {negative ? -magnitude : magnitude, size};
    }
};

ScannedNumber peekSpecialValue(TextscanStream& source, std::size_t width) {
    const bool negative = source.byteAt(0) == '-';
    const std::size_t size = negative ? 4 : 3;
    if (width < size || source.byteAt(size - 1) == TextscanStream::endOfData) return {};

    const std::string_view word = source.peekChars(size).substr(negative);
    if (word == "Inf" || word == "inf") return {negative ? -HUGE_VAL : HUGE_VAL, size};
    if (!negative && (word == "NaN" || word == "nan" || word == "Nan" || word == "naN")) {
        return {std::numeric_limits<double>::quiet_NaN(), size};
    }
    return {};
}

/// The number whose first `size` bytes an exponent letter follows; nothing when no digit does.
std::optional<ScannedNumber> withExponent(TextscanStream& source, std::size_t size,
                                          const NumberSyntax& syntax) {
    const Utf8Char letter = source.charAt(size);
    const std::size_t start = size + letter.size;
    Digits exponent;
    const std::size_t end =
        exponent.scan(source, start + isSign(source.byteAt(start)), syntax.width + letter.size - 1);
    if (exponent.count == 0) return std::nullopt;

    const std::string_view text = source.peekChars(end);
    if (letter.code == 'e' || letter.code == 'E') return ScannedNumber{ut_strtod(text).value, end};
    return ScannedNumber{ut_strtod(std::string(text).replace(size, letter.size, "e")).value, end};
}

ScannedNumber longNumber(std::string_view text) {
    ScannedNumber number{ut_strtod(text).value, text.size()};
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.begin() + isSign(text[0]), text.end(), magnitude);
    if (error == std::errc{} && end == text.end()) number.digits = magnitude;
    return number;
}

}  // namespace

ScannedNumber peekNumber(TextscanStream& source, const NumberSyntax& syntax) {
    const int first = source.byteAt(0);
    Digits digits;
    std::size_t size = digits.scan(source, isSign(first), syntax.width);
    const std::size_t wholeDigits = digits.count;
    if (size < syntax.width && source.byteAt(size) == '.') {
        ++size;
        size = digits.scan(source, size, size + std::min(syntax.precision, syntax.width - size));
    }
    if (digits.count == 0) return peekSpecialValue(source, syntax.width);
    if (size + 2 <= syntax.width && syntax.exponentLetters.contains(source.charAt(size))) {
        if (const auto number = withExponent(source, size, syntax)) return *number;
    }

    if (digits.count >= powersOfTen.size()) return longNumber(source.peekChars(size));
    return digits.decimal(wholeDigits, first == '-', size);
}

ScannedNumber peekPlainNumber(std::string_view bytes, const ByteSet& ends) {
    if (bytes.empty()) return {};
    Digits digits;
    std::size_t size = digits.scan(bytes, isSign(bytes[0]));
    const std::size_t wholeDigits = digits.count;
    if (size < bytes.size() && bytes[size] == '.') size = digits.scan(bytes, size + 1);
    if (size == bytes.size() || digits.count == 0 || digits.count >= powersOfTen.size() ||
        !ends[static_cast<unsigned char>(bytes[size])]) {
        return {};
    }
    return digits.decimal(wholeDigits, bytes[0] == '-', size);
}

}  // namespace Vantrel::FileIO
