// deblank and strtrim. Both keep or drop whole columns.
#include <algorithm>

#include "frame/handler.h"

namespace {

using ArrayFunction = kaArray* (*)(const kaArray*);

/// Trims a value, or all that a cell holds at any depth. `createCell` shapes each cell of the
/// result.
kaArray* trimNested(const kaArray* input, ArrayFunction createCell, ArrayFunction trim) {
    if (!kaIsCell(input)) return trim(input);

    struct Level {
        std::span<const kaArray* const> source;
        kaArray* target;
        std::size_t next = 0;
    };
    kaArray* result = createCell(input);
    HostVector<Level> levels{{kaGetCells(input), result}};
    while (!levels.empty()) {
        utLongjmpIfInterruptPending();
        Level& level = levels.back();
        const std::size_t index = level.next++;
        if (index == level.source.size()) {
            levels.pop_back();
        } else if (const kaArray* element = level.source[index]; element && kaIsCell(element)) {
            kaSetCell(level.target, index, createCell(element));
            levels.push_back({kaGetCells(element), kaGetWritableCell(level.target, index)});
        } else if (element) {
            kaSetCell(level.target, index, trim(element));
        }
    }
    return result;
}

/// The columns of a full matrix that hold the elements from `first` up to `end`.
kaArray* columnsAround(const kaArray* matrix, std::size_t first, std::size_t end) {
    if (first >= end) return kaCreateArrayLike(matrix, {0, 0});
    const std::size_t rows = kaGetM(matrix);
    const std::size_t firstColumn = first / rows;
    const std::size_t columns = (end + rows - 1) / rows - firstColumn;
    if (columns == kaGetN(matrix)) return kaCreateSharedDataCopy(matrix);
    kaArray* result = kaCreateArrayLike(matrix, {rows, columns});
    kaCopyElements(result, 0, matrix, firstColumn * rows, columns * rows);
    return result;
}

/// How many elements are left when those at the end that are `removable` have gone.
std::size_t trimmedLength(const auto& elements, auto removable) {
    return std::find_if_not(elements.rbegin(), elements.rend(), removable).base() -
           elements.begin();
}

kaArray* deblankNumbers(const kaArray* input) {
    kaWarningMsgIdAndTxt("KORVEX:deblank:NonStringInput", "Input should be a string.");
    const ArrayPtr full(kaCreateFullCopy(input));
    const std::size_t end = visitElementType(kaGetClassID(full), [&]<class T>(T zero) {
        const auto isZero = [zero](T value) { return value == zero; };
        return std::max(trimmedLength(kaElements<T>(full), isZero),
                        trimmedLength(kaElements<T>(full, ComplexPart::Imaginary), isZero));
    });
    return columnsAround(full, 0, end);
}

kaArray* deblankMatrix(const kaArray* input) {
    if (!kaIsChar(input) && !kaIsNumeric(input)) {
        kaErrMsgIdAndTxt("KORVEX:deblank:InvalidInputType", "Input should be a string.");
    }
    if (kaGetNumberOfDimensions(input) > 2) {
        kaErrMsgIdAndTxt("KORVEX:deblank:TooManyDimensions",
                         "Deblank only accepts up to two dimensions");
    }
    if (kaIsEmpty(input)) return kaCreateArrayLike(input, {0, 0});
    if (kaIsNumeric(input)) return deblankNumbers(input);

    const auto removable = [](char16_t unit) { return unit == 0 || vlu_isspace(unit); };
    return columnsAround(input, 0, trimmedLength(kaGetChars(input), removable));
}

kaArray* trimCharMatrix(const kaArray* input) {
    if (!kaIsChar(input)) {
        kaErrMsgIdAndTxt("KORVEX:strtrim:InputClass",
                         "Input should be a string or a cell array of strings.");
    }
    if (kaGetNumberOfDimensions(input) > 2) {
        kaErrMsgIdAndTxt("KORVEX:strtrim:TooManyDimensions",
                         "Strtrim only accepts up to two dimensions");
    }
    const auto text = kaGetChars(input);
    const std::size_t first = std::ranges::find_if_not(text, vlu_isspace) - text.begin();
    return columnsAround(input, first, trimmedLength(text, vlu_isspace));
}

}  // namespace

void bnDeblankFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 1});
    const auto flat = [](const kaArray* c) { return kaCreateCellMatrix(kaGetM(c), kaGetN(c)); };
    plhs[0] = trimNested(prhs[0], flat, deblankMatrix);
}

void bnStrtrimFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 1});
    const auto alike = [](const kaArray* c) { return kaCreateCellArray(kaGetDimensions(c)); };
    plhs[0] = trimNested(prhs[0], alike, trimCharMatrix);
}
