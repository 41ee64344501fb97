/*
 * Turns integers and doubles into the parts of a `NumberText`. Nonzero decimal integers, and
 * doubles that 128-bit arithmetic can scale, stay numbers in a `ScaledDecimal`, which makes its
 * digits when it is written. Other digits come from `std::to_chars` and lie in the formatter's one
 * buffer, so `digits` and `exponent` hold only until that formatter makes its next number. Sign,
 * base prefix, lone point and capitals are added last.
 */
#include "fileio/print/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>

namespace Vantrel::FileIO {
namespace {

constexpr std::size_t defaultPrecision = 6;

/// The value of "e+05" or "e-12".
std::ptrdiff_t exponentValue(std::string_view exponent) {
    // `from_chars` takes no plus sign, so the letter and the sign are passed over and the sign is
    // read apart.
    std::ptrdiff_t magnitude = 0;
    std::from_chars(exponent.data() + 2, exponent.data() + exponent.size(), magnitude);
    return exponent[1] == '-' ? -magnitude : magnitude;
}

/// A double as `mantissa` / 2^`shift`.
struct BinaryFraction {
    // Needs a clear sign bit, as everything above bit 51 is read as the exponent: 1.0 has 1023
    // there, so mantissa 2^52 and shift 52. Zero and subnormal numbers get shift 1075, which
    // `scaledToInteger` turns away.
    explicit BinaryFraction(double magnitude) {
        const auto bits = std::bit_cast<std::uint64_t>(magnitude);
        constexpr std::uint64_t hiddenBit = std::uint64_t{1} << 52;
        mantissa = hiddenBit | (bits & (hiddenBit - 1));
        shift = 1075 - static_cast<int>(bits >> 52);
    }

    std::uint64_t mantissa;
    int shift;
};

constexpr auto powersOfTen = [] {
    std::array<std::uint64_t, 20> powers{1};
    for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = 10 * powers[i - 1];
    return powers;
}();

constexpr auto digitPairs = [] {
    std::array<std::array<char, 2>, 100> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        pairs[i] = {static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10)};
    }
    return pairs;
}();

/// `magnitude` * 10^`decimals`, rounded exactly, with ties to even. Zero also stands for a number
/// that is too large or too small for this arithmetic.
std::uint64_t scaledToInteger(double magnitude, std::size_t decimals) {
    using Wide = unsigned __int128;
    const auto [mantissa, shift] = BinaryFraction(magnitude);
    // Within these bounds the product stays below 2^117 and the half added to it is at most 2^126,
    // so 128 bits never overflow. Numbers from 2^52 up have a shift below 1.
    if (decimals >= powersOfTen.size() || shift < 1 || shift > 127) return 0;

    const Wide scaled = Wide{mantissa} * powersOfTen[decimals];
    const Wide odd = scaled >> shift & 1;
    // Adds one half, less one unit when the whole part is even, which matters only for a tie: 2.5
    // gives 2, and 3.5 gives 4.
    const Wide rounded = (scaled + (Wide{1} << (shift - 1)) - 1 + odd) >> shift;
    return rounded >> 64 ? 0 : static_cast<std::uint64_t>(rounded);
}

std::size_t digitCount(std::uint64_t value) {
    // 1233 / 4096 is close to log10(2), so the guess is the digit count or one less: 999 and 1000
    // both have 10 bits and guess 3, which the comparison raises to 4 for 1000 only. Zero counts
    // no digits.
    const std::size_t guess = static_cast<std::size_t>(std::bit_width(value | 1)) * 1233 >> 12;
    return guess + (value >= powersOfTen[guess]);
}

/// Writes the digits of `value` from `last` backwards, two at a time, until `first`.
template <class Char, class Unsigned>
Char* putDigits(Char* first, Char* last, Unsigned& value) {
    while (last - first >= 2) {
        const auto& pair = digitPairs[value % 100];
        value /= 100;
        last -= 2;
        last[0] = static_cast<Char>(pair[0]);
        last[1] = static_cast<Char>(pair[1]);
    }
    if (last != first) {
        *--last = static_cast<Char>('0' + value % 10);
        value /= 10;
    }
    return last;
}

// For 12345 with 2 decimals, 45 goes to the end, the point before it, then the 123 that
// `putDigits` left in `value`. A range longer than the number fills up with zeros.
template <class Char, class Unsigned>
void putDecimal(Char* first, Char* last, Unsigned value, std::size_t decimals) {
    if (decimals > 0) {
        last = putDigits(last - decimals, last, value) - 1;
        *last = '.';
    }
    putDigits(first, last, value);
}

NumberText splitAtExponent(std::string_view text) {
    const std::size_t split = std::min(text.rfind('e'), text.size());
    return {.digits = text.substr(0, split), .exponent = text.substr(split)};
}

}  // namespace

ScaledDecimal::ScaledDecimal(std::uint64_t value, std::size_t decimals)
    : value_(value), decimals_(decimals) {
    // Counts the zeros that a short value needs: 5 with 2 decimals is 0.05, three digits and a
    // point.
    const std::size_t digits = std::max(digitCount(value), decimals + 1);
    size_ = decimals > 0 ? digits + 1 : digits;
}

template <class Char>
void ScaledDecimal::write(Char* first) const {
    // Arithmetic on 32 bits is the faster, and enough for most numbers.
    if (value_ <= std::numeric_limits<std::uint32_t>::max()) {
        return putDecimal(first, first + size_, static_cast<std::uint32_t>(value_), decimals_);
    }
    putDecimal(first, first + size_, value_, decimals_);
}

template void ScaledDecimal::write(char* first) const;
template void ScaledDecimal::write(char16_t* first) const;

template <class... Arguments>
std::string_view NumberFormatter::toChars(Arguments... arguments) {
    char* const first = buffer_.data();
    return {first, std::to_chars(first, first + buffer_.size(), arguments...).ptr};
}

/// `part` lies in the buffer.
void NumberFormatter::makeUpperCase(std::string_view part) {
    // An empty part may point outside the buffer, as the `digits` of a zero do.
    if (part.empty()) return;
    for (char& c : std::span(buffer_).subspan(part.data() - buffer_.data(), part.size())) {
        if (c >= 'a') c += 'A' - 'a';
    }
}

NumberText NumberFormatter::integer(std::uint64_t magnitude, int base, Precision precision) {
    if (magnitude == 0) return {.leadingZeros = precision.value_or(1)};
    NumberText text;
    if (base == 10) {
        text.scaled = ScaledDecimal(magnitude, 0);
    } else {
        text.digits = toChars(magnitude, base);
    }
    // `max` keeps the unsigned difference from wrapping: 42 at precision 5 gets 3 zeros, at
    // precision 1 none.
    text.leadingZeros = std::max(precision.value_or(0), text.size()) - text.size();
    return text;
}

NumberText NumberFormatter::formatSigned(std::int64_t value, Precision precision) {
    const auto bits = static_cast<std::uint64_t>(value);
    // Negated as unsigned, the lowest value gives its magnitude 2^63 without overflow.
    NumberText text = integer(value < 0 ? -bits : bits, 10, precision);
    text.prefix = signText(value < 0, flags_);
    return text;
}

NumberText NumberFormatter::formatUnsigned(std::uint64_t value, char letter, Precision precision) {
    const int base = letter == 'u' ? 10 : letter == 'o' ? 8 : 16;
    NumberText text = integer(value, base, precision);
    if (letter == 'X') makeUpperCase(text.digits);
    // One leading zero is enough, so one that came from the precision or a zero value is not
    // doubled.
    if (flags_.alternate && base == 8 && text.leadingZeros == 0) text.leadingZeros = 1;
    if (flags_.alternate && base == 16 && value != 0) text.prefix = letter == 'X' ? "0X" : "0x";
    return text;
}

NumberText NumberFormatter::fixed(double magnitude, std::size_t decimals) {
    if (const std::uint64_t scaled = scaledToInteger(magnitude, decimals)) {
        return {.scaled = ScaledDecimal(scaled, decimals)};
    }
    const std::size_t exact = std::min(decimals, exactDigits);
    return {.digits = toChars(magnitude, std::chars_format::fixed, static_cast<int>(exact)),
            .trailingZeros = decimals - exact};
}

NumberText NumberFormatter::scientific(double magnitude, std::size_t decimals) {
    const std::size_t exact = std::min(decimals, exactDigits);
    NumberText text =
        splitAtExponent(toChars(magnitude, std::chars_format::scientific, static_cast<int>(exact)));
    text.trailingZeros = decimals - exact;
    return text;
}

NumberText NumberFormatter::general(double magnitude, std::size_t significant) {
    if (!flags_.alternate) {
        // The cap changes nothing: decimal exponents end at 308, so the notation chosen is the
        // same, and trailing zeros are dropped anyway.
        const auto exact = static_cast<int>(std::min(significant, exactDigits));
        return splitAtExponent(toChars(magnitude, std::chars_format::general, exact));
    }
    // The alternate form keeps its trailing zeros, which to_chars would drop.
    const NumberText text = scientific(magnitude, significant - 1);
    // This is the exponent after rounding: 99.99 to 3 digits is 1.00e+02, so 0 decimals are left
    // and `fixed` gives 100. That call may overwrite the buffer that `text` shows, so only one of
    // the two is used.
    const std::ptrdiff_t exponent = exponentValue(text.exponent);
    const std::ptrdiff_t decimals = static_cast<std::ptrdiff_t>(significant) - 1 - exponent;
    return exponent < -4 || decimals < 0 ? text : fixed(magnitude, decimals);
}

NumberText NumberFormatter::formatFloat(double value, char letter, Precision precision) {
    const double magnitude = std::abs(value);
    const std::size_t digits = precision.value_or(defaultPrecision);
    NumberText text = letter == 'f' ? fixed(magnitude, digits)
                      : letter == 'e' || letter == 'E'
                          ? scientific(magnitude, digits)
                          : general(magnitude, std::max<std::size_t>(digits, 1));
    // `signbit` also finds the sign of -0.0, which a comparison with 0 would miss.
    text.prefix = signText(std::signbit(value), flags_);
    const bool hasPoint = text.digits.find('.') != std::string_view::npos || text.scaled.hasPoint();
    if (flags_.alternate && !hasPoint) text.point = ".";
    if (letter == 'E' || letter == 'G') makeUpperCase(text.exponent);
    return text;
}

}  // namespace Vantrel::FileIO
