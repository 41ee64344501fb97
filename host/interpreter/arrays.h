// Shapes, classes, and moving elements about: what indexing, operators and concatenation share.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "korvex/ka.h"

namespace korvex::interpreter {

using Shape = std::vector<std::size_t>;

/// Places in storage order, counted from 0.
using Positions = HostVector<std::size_t>;

inline Shape shapeOf(const kaArray* array) {
    const Dimensions dims = kaGetDimensions(array);
    return {dims.begin(), dims.end()};
}

/// 1 past the last dimension.
inline std::size_t sizeAlong(Dimensions dims, std::size_t axis) {
    return axis < dims.size() ? dims[axis] : 1;
}

/// Raises the out-of-memory error when it overflows.
std::size_t productOf(Dimensions dims);

/// As "2x3".
std::string sizeText(Dimensions dims);

/// The 0-by-0 double, `[]`.
bool isEmptyMatrix(const kaArray* array);

/// The value of a full, real, double scalar.
inline std::optional<double> realScalar(const kaArray* array) {
    if (!kaIsDouble(array) || !kaIsScalar(array) || kaIsComplex(array) || kaIsSparse(array)) {
        return std::nullopt;
    }
    return kaGetScalar(array);
}

/// The class in which two plain classes meet: the first integer class, else single, else double.
ClassId arithmeticClass(ClassId a, ClassId b);
/// The same, for an operation on both, which refuses two different integer classes. `operation`
/// begins the error, as "The operator +".
ClassId combinedClass(ClassId a, ClassId b, const std::string& operation);

/// Raises an error for a function handle or an object, of which there are only scalars.
void checkCanFormArray(const kaArray* value);

/// A struct with its fields in the order of `model`, which must have the same ones.
ArrayPtr withFieldsOf(const kaArray* model, const kaArray* record);

/// The same elements in another shape.
ArrayPtr reshaped(const kaArray* array, Dimensions shape);

/// A new array of the elements at `positions`.
ArrayPtr gather(const kaArray* array, std::span<const std::size_t> positions, Dimensions shape);

/// Stores the elements of `source`, or its only one, at `positions`. Both arrays are full, and of
/// one class.
void scatter(kaArray* target, std::span<const std::size_t> positions, const kaArray* source);

/// Widens a full array, keeping the subscripts of its elements. That happens in place, with a
/// null result, when they also keep their positions.
ArrayPtr grow(kaArray* array, const Shape& shape);

ArrayPtr transposed(const kaArray* matrix);

}  // namespace korvex::interpreter
