// Sparse matrices, as compressed columns.
#include <algorithm>

#include "ka/array.h"

using namespace korvex::ka;

namespace {

// Each index accessor passes through this check, so a full array is refused before its `extras`
// are used. The result is writable even for a const array, because `extras` is reached through a
// pointer.
Extras& indicesOf(const kaArray* sparse) {
    if (!sparse->sparse) raiseWrongKind(sparse, "a sparse matrix");
    return *sparse->extras;
}

// `count` is in indices, not bytes, and comes from the caller because the capacity of a buffer may
// exceed what is in use.
std::span<std::size_t> view(const Buffer& buffer, std::size_t count) {
    return {reinterpret_cast<std::size_t*>(buffer.data()), count};
}

// With nothing needed beyond what is kept, the buffer never grows here. It is only copied if
// shared, so that a write does not reach other arrays.
std::span<std::size_t> writableView(Buffer& buffer, std::size_t count) {
    buffer.makeWritable(count * sizeof(std::size_t), 0);
    return view(buffer, count);
}

// Only stored places are written, so `full` must hold zeros already. With 3 rows, an entry in
// column 1, row 2 goes to 1 * 3 + 2 = 5.
template <Element T>
void scatter(const kaArray* sparse, kaArray* full, ComplexPart part) {
    const auto values = kaElements<T>(sparse, part);
    const auto target = kaWritableElements<T>(full, part);
    const auto rows = kaGetIr(sparse);
    const auto starts = kaGetJc(sparse);
    for (std::size_t column = 0; column < kaGetN(sparse); ++column) {
        // Starts of {0, 2, 2, 3} give column 0 the entries 0 and 1, column 1 none, and column 2
        // entry 2.
        for (std::size_t k = starts[column]; k < starts[column + 1]; ++k) {
            target[column * kaGetM(sparse) + rows[k]] = values[k];
        }
    }
}

// Counts first, so that the arrays are made at their exact size, then fills them. Both passes must
// use the same test, or `k` would run past `stored`.
template <Element T>
kaArray* gather(const kaArray* full) {
    const auto real = kaElements<T>(full);
    const auto imaginary = kaElements<T>(full, ComplexPart::Imaginary);
    // One part that is not zero is enough: 2i is stored with a real part of 0. NaN differs from
    // zero and is kept, while -0.0 is dropped.
    const auto isStored = [&](std::size_t i) {
        return real[i] != T{} || (full->complex && imaginary[i] != T{});
    };
    std::size_t stored = 0;
    for (std::size_t i = 0; i < real.size(); ++i) stored += isStored(i);

    const std::size_t height = kaGetM(full);
    kaArray* sparse =
        kaCreateSparse(height, kaGetN(full), stored, full->id, Complexity{full->complex});
    const auto storedReal = kaWritableElements<T>(sparse);
    const auto storedImaginary = kaWritableElements<T>(sparse, ComplexPart::Imaginary);
    const auto rows = kaGetWritableIr(sparse);
    const auto starts = kaGetWritableJc(sparse);
    std::size_t k = 0;
    for (std::size_t column = 0; column < kaGetN(full); ++column) {
        for (std::size_t row = 0; row < height; ++row) {
            const std::size_t i = column * height + row;
            if (!isStored(i)) continue;
            storedReal[k] = real[i];
            if (full->complex) storedImaginary[k] = imaginary[i];
            rows[k++] = row;
        }
        // `starts[0]` stays the zero that kaCreateSparse put there. An empty column repeats the
        // previous end.
        starts[column + 1] = k;
    }
    return sparse;
}

}  // namespace

kaArray* kaCreateSparse(std::size_t rows, std::size_t columns, std::size_t stored, ClassId id,
                        Complexity complexity) {
    if (id != ClassId::Double && (id != ClassId::Logical || complexity == Complexity::Complex)) {
        kaErrMsgIdAndTxt("KORVEX:sparse:unsupportedClass",
                         "A sparse matrix must be double or logical.");
    }
    // The owner frees the half-made matrix if one of the allocations below throws.
    ArrayPtr owner = createHeader(id, {rows, columns});
    kaArray* sparse = owner.get();
    sparse->sparse = true;
    sparse->complex = complexity == Complexity::Complex;
    sparse->allocate(stored, Fill::Zeros);
    Extras& extras = sparse->ensureExtras();
    extras.rowIndices = Buffer(utCheckedProduct(stored, sizeof(std::size_t)), Fill::Zeros);
    // One start more than there are columns, the last being the end of the last column. All zeros
    // already describe a valid matrix of empty columns.
    extras.columnStarts = Buffer((columns + 1) * sizeof(std::size_t), Fill::Zeros);
    return owner.release();
}

std::span<const std::size_t> kaGetIr(const kaArray* sparse) {
    return view(indicesOf(sparse).rowIndices, sparse->stored);
}

std::span<std::size_t> kaGetWritableIr(kaArray* sparse) {
    return writableView(indicesOf(sparse).rowIndices, sparse->stored);
}

std::span<const std::size_t> kaGetJc(const kaArray* sparse) {
    return view(indicesOf(sparse).columnStarts, kaGetN(sparse) + 1);
}

std::span<std::size_t> kaGetWritableJc(kaArray* sparse) {
    return writableView(indicesOf(sparse).columnStarts, kaGetN(sparse) + 1);
}

// Zeros of a full array count too, and so do places of a sparse one that were reserved but not yet
// filled.
std::size_t kaGetNumNonZeroEl(const kaArray* array) noexcept {
    return array->sparse ? array->stored : array->count;
}

kaArray* kaCreateFullCopy(const kaArray* array) {
    if (!array->sparse) return kaCreateSharedDataCopy(array);
    kaArray* full = kaCreateArrayLike(array, kaGetDimensions(array));
    visitElementType(array->id, [&]<class T>(T) {
        scatter<T>(array, full, ComplexPart::Real);
        if (array->complex) scatter<T>(array, full, ComplexPart::Imaginary);
    });
    return full;
}

kaArray* kaCreateSparseCopy(const kaArray* array) {
    if (array->sparse) return kaCreateSharedDataCopy(array);
    if (kaGetNumberOfDimensions(array) != 2) raiseWrongKind(array, "a two-dimensional array");
    if (kaIsLogical(array)) return gather<bool>(array);
    // The ArrayPtr lives until `gather` has returned, so the elements stay valid while they are
    // read.
    return gather<double>(ArrayPtr(kaMustBe(array, ClassId::Double)));
}
