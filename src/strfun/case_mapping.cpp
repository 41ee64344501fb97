// upper and lower.
#include <algorithm>

#include "frame/handler.h"
#include "strfun/char_element.h"

namespace {

struct bnSwitchCase {
    char16_t (*convert)(char16_t);
    const char* cellError;

    kaArray* apply(const kaArray* input) const {
        if (kaIsChar(input)) return converted(input);
        if (!kaIsCell(input)) return kaCreateSharedDataCopy(input);

        const auto elements = kaGetCells(input);
        kaArray* result = kaCreateCellArray(kaGetDimensions(input));
        for (std::size_t i = 0; i < elements.size(); ++i) {
            kaSetCell(result, i, converted(checkedCharElement(elements[i], cellError)));
        }
        return result;
    }

    kaArray* converted(const kaArray* text) const {
        kaArray* result = kaCreateUninitNumericArray(kaGetDimensions(text), ClassId::Char);
        std::ranges::transform(kaGetChars(text), kaWritableElements<char16_t>(result).begin(),
                               convert);
        return result;
    }
};

constexpr bnSwitchCase bnUpperClass{vlu_toupper, "KORVEX:upper:CellsMustContainChars"};
constexpr bnSwitchCase bnLowerClass{vlu_tolower, "KORVEX:lower:CellsMustContainChars"};

}  // namespace

void bnUpperFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 1});
    plhs[0] = bnUpperClass.apply(prhs[0]);
}

void bnLowerFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 1});
    plhs[0] = bnLowerClass.apply(prhs[0]);
}
