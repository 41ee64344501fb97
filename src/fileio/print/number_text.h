// The text of a number, exactly as C's printf gives it, at any precision and in bounded memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Vantrel::FileIO {

struct FormatFlags {
    bool left = false;       ///< '-'
    bool plus = false;       ///< '+'
    bool space = false;      ///< ' '
    bool alternate = false;  ///< '#'
    bool zero = false;       ///< '0'
};

using Precision = std::optional<std::size_t>;

/// The digits of `value` / 10^`decimals`, at least one of them before the point, as they are
/// written straight to where they go. `decimals` is below 20.
class ScaledDecimal {
public:
    /// At most twenty digits, and a point.
    static constexpr std::size_t maximumSize = 21;

    ScaledDecimal() = default;
    ScaledDecimal(std::uint64_t value, std::size_t decimals);

    /// The digits and the point; 0 when there are none.
    std::size_t size() const { return size_; }
    bool hasPoint() const { return decimals_ > 0; }
    /// Fills the `size()` characters from `first` on.
    template <class Char>
    void write(Char* first) const;

private:
    std::uint64_t value_ = 0;
    std::size_t decimals_ = 0;
    std::size_t size_ = 0;
};

/// The parts of a number, in order. Runs of zeros are only counted, as they may be very long.
struct NumberText {
    std::string_view prefix;  ///< The sign, or "0x".
    std::size_t leadingZeros = 0;
    std::string_view digits;
    ScaledDecimal scaled;    ///< Decimal digits, in place of `digits`, kept as a number.
    std::string_view point;  ///< A decimal point that no digit follows.
    std::size_t trailingZeros = 0;
    std::string_view exponent;

    std::size_t size() const {
        return prefix.size() + leadingZeros + digits.size() + scaled.size() + point.size() +
               trailingZeros + exponent.size();
    }
};

/// The sign in front of a number of a signed conversion.
constexpr std::string_view signText(bool negative, FormatFlags flags) {
    return negative ? "-" : flags.plus ? "+" : flags.space ? " " : "";
}

/// Holds the digits of one number at a time. `letter` is that of the conversion.
class NumberFormatter {
public:
    explicit NumberFormatter(FormatFlags flags) : flags_(flags) {}

    NumberText formatSigned(std::int64_t value, Precision precision);
    /// One of "ouxX".
    NumberText formatUnsigned(std::uint64_t value, char letter, Precision precision);
    /// One of "eEfgG", for a finite value.
    NumberText formatFloat(double value, char letter, Precision precision);

private:
    /// Beyond this many decimals or significant digits, every double has only zeros.
    static constexpr std::size_t exactDigits = 1074;
    static constexpr std::size_t maxWholeDigits = 309;

    NumberText integer(std::uint64_t magnitude, int base, Precision precision);
    NumberText fixed(double magnitude, std::size_t decimals);
    NumberText scientific(double magnitude, std::size_t decimals);
    NumberText general(double magnitude, std::size_t significant);
    template <class... Arguments>
    std::string_view toChars(Arguments... arguments);
    void makeUpperCase(std::string_view part);

    FormatFlags flags_;
    std::array<char, maxWholeDigits + 1 + exactDigits> buffer_;
};

}  // namespace Vantrel::FileIO
