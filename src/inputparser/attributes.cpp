#include "inputparser/attributes.h"

#include <algorithm>
#include <cmath>
#include <concepts>

namespace {

bool holdsNumbers(const kaArray* value) {
    return kaIsNumeric(value) || kaIsLogical(value);
}

/// Whether the value holds numbers, and every stored one passes, in both its parts.
bool allParts(const kaArray* value, auto test) {
    return holdsNumbers(value) && visitElementType(kaGetClassID(value), [&]<class T>(T) {
               return std::ranges::all_of(kaElements<T>(value), test) &&
                      std::ranges::all_of(kaElements<T>(value, ComplexPart::Imaginary), test);
           });
}

/// The same, but a complex value fails.
bool allReal(const kaArray* value, auto test) {
    return !kaIsComplex(value) && allParts(value, test);
}

/// False for a sparse array with zeros, which the tests of stored elements do not see.
bool storesAllElements(const kaArray* value) {
    return kaGetNumNonZeroEl(value) == kaGetNumberOfElements(value);
}

bool isReal(const kaArray* value) {
    return !kaIsComplex(value);
}

bool isTwoDimensional(const kaArray* value) {
    return kaGetNumberOfDimensions(value) == 2;
}

bool isColumn(const kaArray* value) {
    return isTwoDimensional(value) && kaGetN(value) == 1;
}

bool isNonsparse(const kaArray* value) {
    return !kaIsSparse(value);
}

bool isNonempty(const kaArray* value) {
    return !kaIsEmpty(value);
}

bool isInteger(const kaArray* value) {
    return allReal(value, [](double x) { return std::isfinite(x) && x == std::floor(x); });
}

// NaN is neither below nor above zero, and passes the next two.

bool isNonnegative(const kaArray* value) {
    return allReal(value, [](double x) { return !(x < 0); });
}

bool isPositive(const kaArray* value) {
    return storesAllElements(value) && allReal(value, [](double x) { return !(x <= 0); });
}

bool isNonNaN(const kaArray* value) {
    return allParts(value, [](double x) { return !std::isnan(x); });
}

bool isFinite(const kaArray* value) {
    return allParts(value, [](double x) { return std::isfinite(x); });
}

/// A full array needs only one element that is not zero; a sparse one needs them all.
bool isNonzero(const kaArray* value) {
    if (!holdsNumbers(value) || kaIsComplex(value)) return false;
    if (kaIsSparse(value)) return storesAllElements(value);
    return !allParts(value, [](double x) { return x == 0; });
}

bool hasParity(const kaArray* value, int parity) {
    return allReal(value, [parity]<class T>(T x) {
        // The remainder is exact however large x is, and NaN for an infinity.
        if constexpr (std::floating_point<T>) {
            return std::fabs(std::fmod(x, 2)) == parity;
        } else {
            return static_cast<int>(x & 1) == parity;
        }
    });
}

bool isEven(const kaArray* value) {
    return hasParity(value, 0);
}

bool isOdd(const kaArray* value) {
    return storesAllElements(value) && hasParity(value, 1);
}

constexpr Attribute attributeTable[] = {
    {"real", isReal, "expectedReal", VALIDATEATTRIBUTES_REAL},
    {"vector", kaIsVector2D, "expectedVector", VALIDATEATTRIBUTES_VECTOR},
    {"row", kaIsRow, "expectedRow", VALIDATEATTRIBUTES_ROW},
    {"column", isColumn, "expectedColumn", VALIDATEATTRIBUTES_COLUMN},
    {"scalar", kaIsScalar, "expectedScalar", VALIDATEATTRIBUTES_SCALAR},
    {"2d", isTwoDimensional, "expected2D", VALIDATEATTRIBUTES_2D},
    {"nonsparse", isNonsparse, "expectedNonsparse", VALIDATEATTRIBUTES_NONSPARSE},
    {"nonempty", isNonempty, "expectedNonempty", VALIDATEATTRIBUTES_NONEMPTY},
    {"integer", isInteger, "expectedInteger", VALIDATEATTRIBUTES_INTEGER},
    {"nonnegative", isNonnegative, "expectedNonnegative", VALIDATEATTRIBUTES_NONNEGATIVE},
    {"positive", isPositive, "expectedPositive", VALIDATEATTRIBUTES_POSITIVE},
    {"nonnan", isNonNaN, "expectedNonNaN", VALIDATEATTRIBUTES_NONNAN},
    {"finite", isFinite, "expectedFinite", VALIDATEATTRIBUTES_FINITE},
    {"nonzero", isNonzero, "expectedNonZero", VALIDATEATTRIBUTES_NONZERO},
    {"even", isEven, "expectedEven", VALIDATEATTRIBUTES_EVEN},
    {"odd", isOdd, "expectedOdd", VALIDATEATTRIBUTES_ODD},
};

}  // namespace

const Attribute* findAttribute(std::string_view name) {
    const auto found = std::ranges::find(attributeTable, name, &Attribute::name);
    return found == std::end(attributeTable) ? nullptr : found;
}
