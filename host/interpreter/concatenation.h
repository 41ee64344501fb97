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

/// Whether the other pieces can be added behind the storage of the first, as they are.
bool canAppend(std::size_t axis, Pieces pieces);
void append(kaArray* array, std::size_t axis, Pieces others);

}  // namespace korvex::interpreter
