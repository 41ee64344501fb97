// strcmp, strcmpi, strncmp and strncmpi.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "frame/handler.h"

namespace {

using Text = std::u16string_view;

bool equalIgnoringCase(char16_t a, char16_t b) {
    return a == b || vlu_tolower(a) == vlu_tolower(b);
}

struct Comparison {
    bool caseSensitive;
    std::optional<std::uint64_t> length;  ///< Of the beginning that counts; none for whole texts.

    bool operator()(Text a, Text b) const {
        if (!length) return compareUnits(a, b);
        if (*length == 0 || *length > a.size() || *length > b.size()) return false;
        return compareUnits(a.substr(0, *length), b.substr(0, *length));
    }

    bool compareUnits(Text a, Text b) const {
        return caseSensitive ? a == b : std::ranges::equal(a, b, equalIgnoringCase);
    }
};

bool isText(const kaArray* elementOrNull) {
    return elementOrNull && kaIsChar(elementOrNull);
}

/// A cell element that can equal a row of a char matrix: several rows never do.
bool isRowOfText(const kaArray* elementOrNull) {
    return isText(elementOrNull) && kaGetM(elementOrNull) <= 1;
}

/// A logical array whose element i is `test(i)`.
template <class Test>
kaArray* createAnswers(Dimensions dims, Test test) {
    kaArray* result = kaCreateLogicalArray(dims);
    const auto answers = kaWritableElements<bool>(result);
    for (std::size_t i = 0; i < answers.size(); ++i) answers[i] = test(i);
    return result;
}

bool compareChars(const kaArray* a, const kaArray* b, Comparison equal) {
    if (!equal.length && (kaGetM(a) != kaGetM(b) || kaGetN(a) != kaGetN(b))) return false;
    return equal(kaGetChars(a), kaGetChars(b));
}

kaArray* compareCells(const kaArray* a, const kaArray* b, Comparison equal) {
    if (kaIsScalar(a)) std::swap(a, b);
    if (!kaIsScalar(b) && !kaHaveSameDimensions(a, b)) {
        kaErrMsgIdAndTxt("KORVEX:strcmp:InputsSizeMismatch",
                         "Inputs must be the same size or either one can be a scalar.");
    }
    const auto left = kaGetCells(a);
    const auto right = kaGetCells(b);
    return createAnswers(kaGetDimensions(a), [&](std::size_t i) {
        const kaArray* other = right[right.size() == 1 ? 0 : i];
        if (!isText(left[i]) || !isText(other)) return false;
        // Several rows equal only the same rows, never a row that happens to hold their
        // characters, with or without a length.
        const bool severalRows = kaGetM(left[i]) > 1 || kaGetM(other) > 1;
        if (severalRows && !kaHaveSameDimensions(left[i], other)) return false;
        return equal(kaGetChars(left[i]), kaGetChars(other));
    });
}

kaArray* compareRowsWithCell(const kaArray* matrix, const kaArray* cell, Comparison equal) {
    const Text units = kaGetChars(matrix);
    const std::size_t rows = kaGetM(matrix);
    const auto elements = kaGetCells(cell);
    const auto fits = [&](Text row, const kaArray* element) {
        return isRowOfText(element) && equal(row, kaGetChars(element));
    };
    if (rows <= 1) {
        return createAnswers(kaGetDimensions(cell),
                             [&](std::size_t i) { return fits(units, elements[i]); });
    }

    HostVector<char16_t> buffer;
    const auto unpaddedRow = [&](std::size_t row) {
        buffer.clear();
        for (std::size_t i = row; i < units.size(); i += rows) buffer.push_back(units[i]);
        while (!buffer.empty() && buffer.back() == u' ') buffer.pop_back();
        return Text(buffer.data(), buffer.size());
    };
    if (elements.size() == 1) {
        return createAnswers({rows, 1},
                             [&](std::size_t i) { return fits(unpaddedRow(i), elements[0]); });
    }
    if (elements.size() != rows) {
        kaErrMsgIdAndTxt("KORVEX:strcmp:RowsElementsMismatch",
                         "The number of rows of the string matrix must\n"
                         "match the number of elements in the cell.");
    }
    return createAnswers(kaGetDimensions(cell),
                         [&](std::size_t i) { return fits(unpaddedRow(i), elements[i]); });
}

kaArray* compareStrings(const kaArray* a, const kaArray* b, Comparison equal) {
    if (kaIsCell(a) && kaIsCell(b)) return compareCells(a, b, equal);
    if (kaIsCell(a)) std::swap(a, b);
    if (!kaIsCell(b)) {
        return kaCreateLogicalScalar(kaIsChar(a) && kaIsChar(b) && compareChars(a, b, equal));
    }
    if (!kaIsChar(a)) return kaCreateLogicalArray(kaGetDimensions(b));
    return compareRowsWithCell(a, b, equal);
}

std::uint64_t checkCompareLength(const kaArray* argument) {
    constexpr const char* identifier = "KORVEX:strcmp:SizeMustBeInt";
    constexpr const char* message = "The number of characters to match must be an integer.";
    if (!kaIsDouble(argument) || !kaIsScalar(argument) || kaIsComplex(argument)) {
        kaErrMsgIdAndTxt(identifier, message);
    }
    const double length = kaGetScalar(argument);
    if (length != std::floor(length)) kaWarningMsgIdAndTxt(identifier, message);
    if (std::isnan(length)) return std::numeric_limits<std::uint64_t>::max();
    return length < 0 ? 0 : checkedInteger<std::uint64_t>(length + 0.5);
}

}  // namespace

void bnStrcmpFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 2, .maxIn = 2});
    plhs[0] = compareStrings(prhs[0], prhs[1], {.caseSensitive = true});
}

void bnStrCompareNoCaseFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 2, .maxIn = 2});
    plhs[0] = compareStrings(prhs[0], prhs[1], {.caseSensitive = false});
}

void bnStrCompareNFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 3, .maxIn = 3});
    const std::uint64_t length = checkCompareLength(prhs[2]);
    plhs[0] = compareStrings(prhs[0], prhs[1], {.caseSensitive = true, .length = length});
}

void bnStrCompareNNoCaseFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 3, .maxIn = 3});
    const std::uint64_t length = checkCompareLength(prhs[2]);
    plhs[0] = compareStrings(prhs[0], prhs[1], {.caseSensitive = false, .length = length});
}
