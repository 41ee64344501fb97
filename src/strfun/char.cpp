// char: the text of one value, or several stacked as rows.
#include <algorithm>

#include "frame/handler.h"
#include "strfun/char_element.h"

namespace {

/// An array without rows still takes one.
std::size_t heightOf(const kaArray* array) {
    return std::max<std::size_t>(kaGetM(array), 1);
}

/// A char matrix of the rows of all the arrays, padded with blanks on the right.
kaArray* stackCharRows(std::span<const kaArray* const> arrays) {
    const auto isStackable = [](const kaArray* a) { return kaIsChar(a) || kaIsNumeric(a); };
    if (!std::ranges::all_of(arrays, isStackable)) {
        kaErrMsgIdAndTxt("KORVEX:char:InvalidInput", "Inputs must be character arrays.");
    }
    std::size_t height = 0;
    std::size_t width = 0;
    for (const kaArray* array : arrays) {
        height += heightOf(array);
        width = std::max(width, kaGetN(array));
        if (height > kaGetMaxNumberOfElements()) kaErrMsg(HostMessage::OutOfMemory);
    }
    kaArray* result = kaCreateUninitNumericArray({height, width}, ClassId::Char);
    const auto out = kaWritableElements<char16_t>(result);
    std::ranges::fill(out, u' ');

    std::size_t top = 0;
    for (const kaArray* array : arrays) {
        const ArrayPtr converted(kaIsChar(array) ? nullptr : kaMustBe(array, ClassId::Char));
        const auto units = kaGetChars(converted ? converted : array);
        const std::size_t rows = kaGetM(array);
        for (std::size_t column = 0; column * rows < units.size(); ++column) {
            units.copy(&out[column * height + top], rows, column * rows);
        }
        top += heightOf(array);
    }
    return result;
}

}  // namespace

void bnCharFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    if (nrhs != 1) {
        plhs[0] = stackCharRows(argumentsOf(nrhs, prhs));
    } else if (kaIsCell(prhs[0])) {
        for (const kaArray* element : kaGetCells(prhs[0])) {
            checkedCharElement(element, "KORVEX:char:CellsMustContainChars");
        }
        plhs[0] = stackCharRows(kaGetCells(prhs[0]));
    } else if (kaIsFunctionHandle(prhs[0])) {
        bnCharOfFunctionHandleFcn(nlhs, plhs, nrhs, prhs);
    } else {
        plhs[0] = kaMustBe(prhs[0], ClassId::Char);
    }
}
