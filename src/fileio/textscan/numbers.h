// The numbers of textscan's data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fileio/textscan/source.h"

namespace Vantrel::FileIO {

struct ScannedNumber {
    double value = 0;
    /// The bytes of its text; 0 when there is no number.
    std::size_t size = 0;
    /// The magnitude of a plain integer that is so long that `value` may not be exact; else 0.
    std::uint64_t digits = 0;
};

struct NumberSyntax {
    std::size_t width;
    std::size_t precision;
    const CharSet& exponentLetters;
};

/// The real number, Inf or NaN that comes next in the source. Nothing is skipped.
ScannedNumber peekNumber(TextscanStream& source, const NumberSyntax& syntax);

/// For each value of a byte, whether it is in a set.
using ByteSet = std::array<bool, 256>;

/// The number at the start of `bytes` where it is plain: a sign, then fewer than 16 digits with
/// perhaps a decimal point among them or after them, and then a byte of `bytes` that `ends`
/// holds. Where `ends` holds no digit, point, exponent letter, sign or imaginary unit, this is
/// the number that `peekNumber` reads there. Otherwise a number of size 0.
ScannedNumber peekPlainNumber(std::string_view bytes, const ByteSet& ends);

}  // namespace Vantrel::FileIO
