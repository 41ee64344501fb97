// A fuzz target defines `fuzzOne`. It runs with the library loaded and the command window
// silenced, in a temporary current folder. A host error is a fine outcome, and may simply escape.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "support/harness.h"

namespace korvex::fuzz {

using test::Builtin;
using test::numberArray;
using test::readBytes;
using test::textArray;
using test::writeBytes;

void fuzzOne(std::string_view input);

/// Ends the run, as a finding, unless the condition holds.
inline void require(bool condition) {
    if (!condition) std::abort();
}

/// Equal, or both NaN.
inline bool sameNumber(double x, double y) {
    return x == y || (std::isnan(x) && std::isnan(y));
}

/// The same class, shape and elements; null only equals null.
inline bool sameValue(const kaArray* a, const kaArray* b) {
    if (!a || !b) return a == b;
    if (kaGetClassID(a) != kaGetClassID(b) || !kaHaveSameDimensions(a, b)) return false;
    if (kaIsChar(a)) return kaGetChars(a) == kaGetChars(b);
    return std::ranges::equal(kaElements<double>(a), kaElements<double>(b), sameNumber);
}

/// Takes the text up to the next NUL off the front of `input`, for targets with several arguments.
inline std::string_view takeField(std::string_view& input) {
    const std::string_view field = input.substr(0, input.find('\0'));
    input.remove_prefix(std::min(field.size() + 1, input.size()));
    return field;
}

}  // namespace korvex::fuzz
