// From subscripts to the places in an array that they select.
#pragma once

#include <optional>

#include "interpreter/arrays.h"
#include "interpreter/value.h"

namespace korvex::interpreter {

struct Selection {
    Positions positions;
    Shape shape;
};

/// The elements to read, and the shape of the result. Raises an error for any beyond the array.
Selection selectToRead(const kaArray* array, const Values& subscripts);

/// The elements that a value of that size goes to, and the shape that the array must grow to
/// first. Raises an error unless the value is a scalar or fits.
Selection selectToWrite(const kaArray* array, const Values& subscripts, Dimensions valueSize);

/// The short way for the common case: each subscript is one number within the array.
std::optional<std::size_t> existingPosition(const kaArray* array, const Values& subscripts);

/// What one subscript lists: whole numbers from 1, or a logical mask.
Positions positionsIn(const kaArray* subscript);

/// The least extent that has all these positions.
std::size_t reachOf(const Positions& positions);

bool isColon(const kaArray* subscript);

/// How far subscript number `position` of `count` reaches: the last spans all further dimensions.
std::size_t extentOf(Dimensions dims, std::size_t position, std::size_t count);

}  // namespace korvex::interpreter
