/*
 * Moves elements between arrays by their position in column-major storage, and settles the shapes
 * and classes that such moves need. gather, scatter and the full case of transposed express a move
 * as a pair of position functions and leave the copying to copyEach, while grow copies whole
 * columns itself. Sparse arrays take another way in gather, reshaped and transposed, through their
 * entries or gatherSparse. grow either changes its argument or returns a replacement, so its
 * caller must look at the result.
 */
#include "interpreter/arrays.h"

#include <algorithm>

#include "interpreter/sparse.h"
#include "interpreter/value.h"

namespace korvex::interpreter {
namespace {

/// Copies `count` elements, from position `from(i)` of the source to `to(i)` of the target.
template <class To, class From>
void copyEach(kaArray* target, const kaArray* source, std::size_t count, To to, From from) {
    // The typed loop below moves one real value per element, so anything else goes through
    // kaCopyElements. A single element does too, since it gains nothing from the dispatch on the
    // class.
    if (!kaIsPlain(source) || kaIsComplex(source) || kaIsComplex(target) || count == 1) {
        for (std::size_t i = 0; i < count; ++i) kaCopyElements(target, to(i), source, from(i));
        return;
    }
    // Only the class of the source is looked at, so the target must have the same one.
    visitElementType(kaGetClassID(source), [&]<class T>(T) {
        const auto in = kaElements<T>(source);
        const auto out = kaWritableElements<T>(target);
        for (std::size_t i = 0; i < count; ++i) out[to(i)] = in[from(i)];
    });
}

bool keepsPositions(Dimensions from, const Shape& to) {
    // Trailing ones do not affect the storage order. The dimensions before `last` set the strides
    // and must stay, while `last` itself may grow. A 2x3 array keeps its positions in 2x5 but not
    // in 4x3, and a 3x1 column keeps them in 5x2, where nothing is compared.
    std::size_t last = from.size() - 1;
    while (last > 0 && from[last] == 1) --last;
    return std::equal(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(last), to.begin());
}

}  // namespace

std::size_t productOf(Dimensions dims) {
    std::size_t product = 1;
    for (const std::size_t size : dims) product = utCheckedProduct(product, size);
    return product;
}

std::string sizeText(Dimensions dims) {
    std::string text;
    for (const std::size_t size : dims) {
        text.append(text.empty() ? "" : "x") += std::to_string(size);
    }
    return text;
}

bool isEmptyMatrix(const kaArray* array) {
    return kaIsDouble(array) && kaGetM(array) == 0 && kaGetN(array) == 0 && !kaIsSparse(array);
}

ClassId arithmeticClass(ClassId a, ClassId b) {
    // An integer class wins over single and double on either side. Two different ones would give
    // `a`, so combinedClass rejects that pair first.
    if (isIntegerClass(a)) return a;
    if (isIntegerClass(b)) return b;
    return a == ClassId::Single || b == ClassId::Single ? ClassId::Single : ClassId::Double;
}

ClassId combinedClass(ClassId a, ClassId b, const std::string& operation) {
    if (isIntegerClass(a) && isIntegerClass(b) && a != b) {
        kaErrMsgIdAndTxt("KORVEX:classMismatch", "%s cannot combine %s with %s.", operation.c_str(),
                         kaClassIdToName(a), kaClassIdToName(b));
    }
    return arithmeticClass(a, b);
}

void checkCanFormArray(const kaArray* value) {
    if (kaIsPlain(value) || kaIsContainer(value)) return;
    kaErrMsgIdAndTxt("KORVEX:classMismatch", "There are no arrays of class %s: use a cell array.",
                     kaGetClassName(value).c_str());
}

ArrayPtr withFieldsOf(const kaArray* model, const kaArray* record) {
    const auto& names = kaGetFieldNames(model);
    if (names == kaGetFieldNames(record)) return Value::share(record);
    if (!std::ranges::is_permutation(names, kaGetFieldNames(record))) {
        kaSimpleErrMsgIdAndTxt("KORVEX:fieldMismatch",
                               "The structs of one array must have the same fields.");
    }
    ArrayPtr result(kaCreateStructArray(kaGetDimensions(record), names));
    for (std::size_t i = 0; i < kaGetNumberOfElements(record); ++i) {
        for (std::size_t field = 0; field < names.size(); ++field) {
            // Read by name but stored by number, because `field` counts in the order of the model,
            // which differs from that of the record here.
            const kaArray* value = kaOrEmpty(kaGetField(record, i, names[field]));
            kaSetFieldByNumber(result.get(), i, field, kaCreateSharedDataCopy(value));
        }
    }
    return result;
}

ArrayPtr reshaped(const kaArray* array, Dimensions shape) {
    // The entries keep their positions, since a new shape for as many elements does not alter the
    // storage order.
    if (kaIsSparse(array)) return createSparse(shape, kaGetClassID(array), entriesOf(array));
    ArrayPtr result = Value::share(array);
    if (!kaIsScalar(array)) kaSetDimensions(result.get(), shape);
    return result;
}

ArrayPtr gather(const kaArray* array, std::span<const std::size_t> positions, Dimensions shape) {
    if (kaIsSparse(array)) return gatherSparse(array, positions, shape);
    ArrayPtr result(kaCreateArrayLike(array, shape));
    // Element i of the result comes from positions[i], so `shape` must hold as many elements as
    // there are positions. These may repeat and come in any order.
    copyEach(result.get(), array, positions.size(), std::identity(),
             [&](std::size_t i) { return positions[i]; });
    if (kaIsComplex(result)) kaFreeImagIfZero(result.get());
    return result;
}

void scatter(kaArray* target, std::span<const std::size_t> positions, const kaArray* source) {
    // A step of 0 reads element 0 each time, which spreads a scalar over all positions. Copies run
    // in order, so the last value stays where a position is repeated.
    const std::size_t step = kaIsScalar(source) ? 0 : 1;
    copyEach(
        target, source, positions.size(), [&](std::size_t i) { return positions[i]; },
        [&](std::size_t i) { return i * step; });
}

ArrayPtr grow(kaArray* array, const Shape& shape) {
    const Dimensions dims = kaGetDimensions(array);
    if (std::ranges::equal(dims, shape)) return nullptr;
    if (kaIsEmpty(array) || keepsPositions(dims, shape)) {
        kaSetDimensions(array, shape);
        return nullptr;
    }
    ArrayPtr larger(kaCreateArrayLike(array, shape));
    // `column` counts across all dimensions past the first. It is split into subscripts by the old
    // sizes, which are then weighted with the new strides. Growing 2x2x2 to 3x4x2, column 3 has
    // the subscripts 1 and 1, so its two elements go from position 6 to 1 * 3 + 1 * 12 = 15.
    // `shape` needs at least as many dimensions as the array.
    for (std::size_t column = 0, columns = kaGetN(array); column < columns; ++column) {
        std::size_t position = 0;
        std::size_t stride = shape[0];
        for (std::size_t d = 1, rest = column; d < dims.size();
             rest /= dims[d], stride *= shape[d++]) {
            position += rest % dims[d] * stride;
        }
        kaCopyElements(larger.get(), position, array, column * dims[0], dims[0]);
    }
    return larger;
}

ArrayPtr transposed(const kaArray* matrix) {
    if (kaGetNumberOfDimensions(matrix) > 2) {
        kaErrMsgIdAndTxt("KORVEX:sizeMismatch", "A %s array cannot be transposed.",
                         sizeText(kaGetDimensions(matrix)).c_str());
    }
    const std::size_t rows = kaGetM(matrix);
    const std::size_t columns = kaGetN(matrix);
    // The elements of a vector lie in the same order either way, so a new shape is enough. A
    // matrix without rows leaves here too, before `mirror` could divide by zero.
    if (rows <= 1 || columns <= 1) return reshaped(matrix, {columns, rows});
    // Position i is row i % rows of column i / rows, and the two swap. In a 2x3 matrix, position 3
    // is row 1 of column 1 and goes to 1 + 1 * 3 = 4 in the 3x2 result.
    const auto mirror = [&](std::size_t i) { return i / rows + i % rows * columns; };
    if (kaIsSparse(matrix)) {
        Entries entries = entriesOf(matrix);
        // This can put the entries out of storage order: positions 1 and 2 of a 2x3 matrix become
        // 3 and 1.
        for (Entry& entry : entries) entry.position = mirror(entry.position);
        return createSparse({columns, rows}, kaGetClassID(matrix), std::move(entries));
    }
    ArrayPtr result(kaCreateArrayLike(matrix, {columns, rows}));
    copyEach(result.get(), matrix, rows * columns, mirror, std::identity());
    return result;
}

}  // namespace korvex::interpreter
