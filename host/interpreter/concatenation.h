// Joining arrays: `[a, b]`, `[a; b]` and `cat`.
#pragma once

#include <span>

#include "interpreter/value.h"

namespace korvex::interpreter {

/// Dimensions are counted from 0.
struct Axis {
    static constexpr std::size_t vertical = 0;
    static constexpr std::size_t horizontal = 1;
};

using Pieces = std::span<const kaArray* const>;

ArrayPtr concatenate(std::size_t axis, Pieces pieces);

/// A row or column in brackets. Objects are joined by their class's `horzcat` or `vertcat`.
Value joinValues(std::size_t axis, Values values);

/// Whether the other pieces can go at the end of the first one's storage. It may convert them to
/// the first one's class, which does not change what they join to.
bool prepareToAppend(std::size_t axis, Values& pieces);
void append(kaArray* array, std::size_t axis, Pieces others);

}  // namespace korvex::interpreter
