// The numbers of textscan's data.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace Vantrel::FileIO
