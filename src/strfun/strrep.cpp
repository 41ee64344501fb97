// strrep, on text, cells of texts, and rows of numbers.
#include <algorithm>

#include "frame/handler.h"
#include "strfun/char_element.h"
#include "strfun/search.h"

namespace {

/// The occurrences of a pattern in a text. Where two overlap, each is replaced in full.
struct Occurrences {
    Positions positions;
    std::size_t length;

    std::size_t resultLength(std::size_t textLength, std::size_t replacementLength) const {
        std::size_t read = 0;
        for (const std::size_t position : positions) {
            textLength -= position + length - std::max(position, read);
            read = position + length;
        }
        const std::size_t added = utCheckedProduct(positions.size(), replacementLength);
        if (added > kaGetMaxNumberOfElements()) kaErrMsg(HostMessage::OutOfMemory);
        return textLength + added;
    }

    /// Writes one part of the result.
    template <Element T>
    void replace(const kaArray* text, const kaArray* replacement, kaArray* result,
                 ComplexPart part = ComplexPart::Real) const {
        const auto from = kaElements<T>(text, part);
        const auto inserted = kaElements<T>(replacement, part);
        auto out = kaWritableElements<T>(result, part).begin();
        std::size_t read = 0;
        for (const std::size_t position : positions) {
            if (position > read) out = std::copy_n(&from[read], position - read, out);
            out = std::ranges::copy(inserted, out).out;
            read = position + length;
        }
        std::ranges::copy(from.subspan(read), out);
    }
};

void checkOneRow(const kaArray* text) {
    if (kaGetM(text) > 1) {
        kaErrMsgIdAndTxt("KORVEX:strrep:MultiRowInput", "Input strings must have one row.");
    }
}

/// The text that an argument contributes to result `index`.
const kaArray* cellTextAt(const kaArray* argument, std::size_t index) {
    if (!kaIsCell(argument)) return argument;
    const kaArray* element = kaGetCell(argument, kaIsScalar(argument) ? 0 : index);
    checkOneRow(checkedCharElement(element, "KORVEX:strrep:CellsMustContainChars"));
    return element;
}

/// The cell whose shape the result takes; null when there is no cell.
const kaArray* referenceCell(Arguments arguments) {
    const kaArray* reference = nullptr;
    for (const kaArray* argument : arguments) {
        if (!kaIsCell(argument)) continue;
        if (!reference || kaIsScalar(reference)) {
            reference = argument;
        } else if (!kaIsScalar(argument) && !kaHaveSameDimensions(argument, reference)) {
            kaErrMsgIdAndTxt("KORVEX:strrep:InputsSizeMismatch",
                             "Inputs must be the same size or any one can be a scalar");
        }
    }
    return reference;
}

kaArray* replaceInText(Arguments arguments, std::size_t index) {
    const kaArray* text = cellTextAt(arguments[0], index);
    const auto pattern = kaGetChars(cellTextAt(arguments[1], index));
    const kaArray* replacement = cellTextAt(arguments[2], index);

    const Occurrences found{findCharPattern(kaGetChars(text), pattern), pattern.size()};
    if (found.positions.empty()) return kaCreateSharedDataCopy(text);
    const std::size_t length =
        found.resultLength(kaGetNumberOfElements(text), kaGetNumberOfElements(replacement));
    kaArray* result = kaCreateUninitNumericArray({length == 0 ? 0u : 1u, length}, ClassId::Char);
    found.replace<char16_t>(text, replacement, result);
    return result;
}

kaArray* replaceInTexts(Arguments arguments) {
    const kaArray* reference = referenceCell(arguments);
    for (const kaArray* argument : arguments) {
        if (kaIsChar(argument)) checkOneRow(argument);
    }
    if (!reference) return replaceInText(arguments, 0);

    kaArray* result = kaCreateCellArray(kaGetDimensions(reference));
    for (std::size_t i = 0; i < kaGetNumberOfElements(reference); ++i) {
        kaSetCell(result, i, replaceInText(arguments, i));
    }
    return result;
}

kaArray* replaceInNumbers(Arguments arguments) {
    const kaArray* pattern = arguments[1];
    const Occurrences found{findNumericPattern(arguments[0], pattern),
                            kaGetNumberOfElements(pattern)};
    if (found.positions.empty()) return kaCreateSharedDataCopy(arguments[0]);
    if (kaGetNumberOfDimensions(arguments[2]) > 2) raiseNotRowVectors();

    const ArrayPtr text = kaFullDoubles(arguments[0]);
    const ArrayPtr replacement = kaFullDoubles(arguments[2]);
    const std::size_t length =
        found.resultLength(kaGetNumberOfElements(text), kaGetNumberOfElements(replacement));
    kaArray* result = kaCreateDoubleMatrix(1, length);
    found.replace<double>(text, replacement, result);
    if (kaIsComplex(text) || kaIsComplex(replacement)) {
        for (kaArray* array : {text.get(), replacement.get(), result}) {
            if (!kaIsComplex(array)) kaMakeComplex(array);
        }
        found.replace<double>(text, replacement, result, ComplexPart::Imaginary);
        kaFreeImagIfZero(result);
    }
    if (kaHaveSameDimensions(text, pattern)) kaSetDimensions(result, kaGetDimensions(replacement));
    return std::ranges::any_of(arguments, kaIsChar) ? kaMustBe(result, ClassId::Char) : result;
}

}  // namespace

void bnStrrepFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 3, .maxIn = 3});
    const Arguments arguments = argumentsOf(nrhs, prhs);
    if (std::ranges::all_of(arguments, [](auto* a) { return kaIsChar(a) || kaIsCell(a); })) {
        plhs[0] = replaceInTexts(arguments);
    } else {
        kaWarningMsgIdAndTxt("KORVEX:strrep:InvalidInputType",
                             "Inputs must be character arrays or cell arrays of strings.");
        plhs[0] = replaceInNumbers(arguments);
    }
}
