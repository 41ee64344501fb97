#include "fileio/stream/numeric_attributes.h"

#include "frame/handler.h"

namespace Vantrel::FileIO {
namespace {

constexpr AttributeError sizeNotDouble{"KORVEX:FileIO:sizeMustBeDouble",
                                       "Size must be of type double."};
constexpr AttributeError badSize{"KORVEX:badsize_ka", "Invalid size."};
constexpr AttributeError badSkip{"KORVEX:badskip_ka", "Invalid byte count to skip."};

/// Any count above this stands for Inf.
double largestCount() {
    return static_cast<double>(kaGetMaxNumberOfElements());
}

}  // namespace

std::optional<std::int64_t> numericScalarToInt64(const kaArray* array) {
    const ClassId id = kaGetClassID(array);
    if (!isNumericClass(id) || id == ClassId::Uint64 || kaIsEmpty(array)) return std::nullopt;
    if (id == ClassId::Int64) return kaElements<std::int64_t>(array).front();

    const double value = kaGetScalar(array);
    return value == std::trunc(value) ? truncatedTo<std::int64_t>(value) : std::nullopt;
}

double scalarOrDefault(const kaArray* value, double fallback) {
    return kaIsDouble(value) && !kaIsEmpty(value) ? kaGetScalar(value) : fallback;
}

void SizeAttribute::setFromArray(const kaArray* array) {
    if (!kaIsDouble(array)) return invalidate(sizeNotDouble);
    const std::size_t length = kaGetNumberOfElements(array);
    if (length == 0 || length > 2 || kaGetDimensions(array)[1] != length) {
        return invalidate(badSize);
    }

    const ArrayPtr full(kaCreateFullCopy(array));
    const auto values = kaElements<double>(full);
    pair_ = length == 2;
    if (!(pair_ ? setPair(values[0], values[1]) : setCount(values[0]))) invalidate(badSize);
}

bool SizeAttribute::setCount(double count) {
    if (!(count >= 0)) return false;
    readAll_ = count > largestCount();
    rows_ = readAll_ ? 1 : static_cast<std::size_t>(count);
    columns_ = readAll_ || count == 0 ? 0 : 1;
    return true;
}

bool SizeAttribute::setPair(double rows, double columns) {
    if (!(rows >= 0 && rows <= largestCount() && columns >= 0)) return false;
    const bool openEnded = columns > largestCount();
    if (!openEnded && rows * columns > largestCount()) return false;
    rows_ = static_cast<std::size_t>(rows);
    columns_ = openEnded ? 0 : static_cast<std::size_t>(columns);
    readAll_ = openEnded && rows_ != 0;
    return true;
}

void SkipAttribute::setFromArray(const kaArray* array) {
    const auto skip = numericScalarToInt64(array);
    if (!skip || *skip < 0) return invalidate(badSkip);
    value_ = static_cast<std::uint64_t>(*skip);
}

}  // namespace Vantrel::FileIO
