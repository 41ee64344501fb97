// isletter, isspace and isstrprop.
#include <algorithm>
#include <cstdint>

#include "frame/handler.h"

namespace {

using CharPredicate = bool (*)(char32_t);

constexpr std::pair<std::string_view, CharPredicate> qualifiers[] = {
    {"alpha", vlu_isalpha}, {"alphanum", vlu_isalnum}, {"cntrl", vlu_iscntrl},
    {"digit", vlu_isdigit}, {"graphic", vlu_isgraph},  {"lower", vlu_islower},
    {"print", vlu_isprint}, {"punct", vlu_ispunct},    {"wspace", vlu_isspace},
    {"upper", vlu_isupper}, {"xdigit", vlu_isxdigit},
};

CharPredicate makeCharPredicate(const std::string& qualifier) {
    for (const auto& [word, predicate] : qualifiers) {
        if (utEqualsIgnoringCase(word, qualifier)) return predicate;
    }
    kaErrMsgIdAndTxt("KORVEX:isstring:InvalidQualifier", "%s is an invalid qualifier string.",
                     qualifier.c_str());
}

/// Tests every element of a full, plain array. A number too large for a code stays too large.
kaArray* classify(const kaArray* codes, CharPredicate test) {
    kaArray* result = kaCreateLogicalArray(kaGetDimensions(codes));
    visitElementType(kaGetClassID(codes), [&]<class T>(T) {
        std::ranges::transform(kaElements<T>(codes), kaWritableElements<bool>(result).begin(),
                               [test](T code) { return test(convertElement<std::int32_t>(code)); });
    });
    return result;
}

/// A test that only characters can pass.
struct bnIsClass {
    CharPredicate test;

    kaArray* apply(const kaArray* input) const {
        if (kaIsChar(input)) return classify(input, test);
        return kaCreateLogicalArray(kaGetDimensions(input));
    }
};

constexpr bnIsClass bnIsLetterClass{vlu_isalpha};
constexpr bnIsClass bnIsSpaceClass{vlu_isspace};

kaArray* isstrpropDispatch(const kaArray* data, const kaArray* qualifier) {
    if (kaIsComplex(data)) {
        kaErrMsgIdAndTxt("KORVEX:isstrprop:ComplexInput",
                         "Complex values cannot be converted to char.");
    }
    if (kaIsEmpty(data)) return kaCreateLogicalArray(kaGetDimensions(data));

    const auto word = kaArray2String(qualifier);
    if (!word) {
        kaErrMsgIdAndTxt("KORVEX:isstrprop:InvalidDataType",
                         "Invalid Data type in second argument.");
    }
    if (!kaIsChar(data) && !kaIsNumeric(data)) {
        kaErrMsgIdAndTxt("KORVEX:isstrprop:UnexpectedType", "Unexpected data type.");
    }
    const CharPredicate test = makeCharPredicate(*word);
    return classify(ArrayPtr(kaCreateFullCopy(data)), test);
}

}  // namespace

void bnIsLetterFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 1});
    plhs[0] = bnIsLetterClass.apply(prhs[0]);
}

void bnIsSpaceFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 1});
    plhs[0] = bnIsSpaceClass.apply(prhs[0]);
}

void bnIsstrpropFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 2, .maxIn = 2});
    if (!kaIsCell(prhs[0])) {
        plhs[0] = isstrpropDispatch(prhs[0], prhs[1]);
        return;
    }
    const auto elements = kaGetCells(prhs[0]);
    kaArray* result = kaCreateCellArray(kaGetDimensions(prhs[0]));
    for (std::size_t i = 0; i < elements.size(); ++i) {
        kaSetCell(result, i, isstrpropDispatch(kaOrEmpty(elements[i]), prhs[1]));
    }
    plhs[0] = result;
}
