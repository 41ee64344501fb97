/*
 * Takes the shape of an array, and moves shapes to and from a block. readShape mirrors writeShape
 * field by field, then lets isPossible decide whether an array of that description can exist.
 * elementCount is the shared test of size, for shapes that were read as well as for those about to
 * be filled.
 */
#include <algorithm>

#include "wkd/failures.h"
#include "wkd/values.h"

wkdShape wkdShapeOf(const kaArray* value) {
    const Dimensions dimensions = kaGetDimensions(value);
    return {.classId = kaGetClassID(value),
            .objectClass = kaIsObject(value) ? kaGetClassName(value) : "",
            .dimensions = {dimensions.begin(), dimensions.end()},
            .complex = kaIsComplex(value),
            .sparse = kaIsSparse(value)};
}

namespace korvex::wkd {
namespace {

constexpr std::uint8_t complexFlag = 1;
constexpr std::uint8_t sparseFlag = 2;

bool isPossible(const wkdShape& shape) {
    const auto& sizes = shape.dimensions;
    const ClassId id = shape.classId;
    // Beyond two dimensions a trailing 1 is refused, which leaves each size one spelling:
    // 2-by-3-by-1 has to come as 2-by-3.
    if (sizes.size() < 2 || (sizes.size() > 2 && sizes.back() == 1)) return false;
    if (shape.complex && !isNumericClass(id)) return false;
    if (shape.sparse) return sizes.size() == 2 && (id == ClassId::Double || id == ClassId::Logical);
    // With the rule on trailing ones, a count of 1 means exactly 1-by-1. A count that is missing
    // compares unequal and fails too.
    if (id == ClassId::FunctionHandle || id == ClassId::Object) return elementCount(shape) == 1;
    return isPlainClass(id) || id == ClassId::Cell || id == ClassId::Struct;
}

/// A class name is shown to the user, so it must not be able to drive the terminal.
bool isClassName(std::string_view name) {
    while (true) {
        // Takes one dotted part per round. Without a dot, substr gives the whole rest, and that is
        // the last part.
        const std::size_t dot = name.find('.');
        if (!utIsIdentifier(name.substr(0, dot))) return false;
        if (dot == name.npos) return true;
        name.remove_prefix(dot + 1);
    }
}

}  // namespace

void writeShape(BlockWriter& out, const wkdShape& shape) {
    out.writeByte(static_cast<std::uint8_t>(shape.classId));
    out.writeByte((shape.complex ? complexFlag : 0) | (shape.sparse ? sparseFlag : 0));
    out.writeCount(shape.dimensions.size());
    for (const std::size_t size : shape.dimensions) out.writeCount(size);
    if (shape.classId == ClassId::Object) out.writeText(shape.objectClass);
}

wkdShape readShape(BlockReader& in) {
    wkdShape shape{.classId = static_cast<ClassId>(in.readByte())};
    const std::uint8_t flags = in.readByte();
    require((flags & ~(complexFlag | sparseFlag)) == 0);
    shape.complex = flags & complexFlag;
    shape.sparse = flags & sparseFlag;
    // Room for the usual two; a larger announced number gets memory only as its sizes are read.
    shape.dimensions.reserve(2);
    for (std::uint64_t left = in.readCount(); left > 0; --left) {
        shape.dimensions.push_back(in.readCount());
    }
    if (shape.classId == ClassId::Object) {
        shape.objectClass = in.readText();
        require(isClassName(shape.objectClass));
    }
    require(isPossible(shape));
    return shape;
}

std::optional<std::size_t> elementCount(const wkdShape& shape) {
    std::size_t product = 1;
    for (const std::size_t size : shape.dimensions) {
        // Dividing keeps the product from overflowing. If the limit were 100, 20-by-6 would fail,
        // as 6 exceeds 100 / 20 = 5.
        if (size > kaGetMaxNumberOfElements() / product) return std::nullopt;
        // A zero counts as 1 here, so the divisor never becomes 0 and the other sizes are still
        // tested: 0-by-5 gives a product of 5 and a result of 0.
        product *= std::max<std::size_t>(size, 1);
    }
    return std::ranges::count(shape.dimensions, 0) > 0 ? 0 : product;
}

}  // namespace korvex::wkd
