// native2unicode and unicode2native.
#include "frame/handler.h"

using Vantrel::I18N::AutoRestoreUnicodeConverterName;

namespace {

std::string checkCharacterSet(const kaArray* argument) {
    const std::string name = stringArgument(argument);
    try {
        Vantrel::I18N::UnicodeConverterX::getThreadSpecific(name);
    } catch (const Vantrel::I18N::InvalidCharacterSetException&) {
        kaErrMsgIdAndTxt("KORVEX:unicodeconversion:InvalidCharset",
                         "Invalid charset specified: '%s'.", name.c_str());
    }
    return name;
}

/// Checks the counts that both builtins share, and gives the character set that they are to use.
std::string characterSetOfCall(int nlhs, int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 2});
    return nrhs == 2 ? checkCharacterSet(prhs[1]) : svGetDefaultCharacterSet();
}

void checkVector(const kaArray* argument, const std::string& builtin) {
    if (kaGetNumberOfDimensions(argument) != 2) {
        kaSimpleErrMsgIdAndTxt("KORVEX:" + builtin + ":TooManyDimensions",
                               "Argument must be two-dimensional.");
    }
    if (!kaIsVector2D(argument) && kaGetM(argument) + kaGetN(argument) != 0) {
        kaSimpleErrMsgIdAndTxt("KORVEX:" + builtin + ":NonVectorInput",
                               "At least one dimension must be equal to 1.");
    }
}

}  // namespace

void bnNative2unicodeFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    const AutoRestoreUnicodeConverterName converter(characterSetOfCall(nlhs, nrhs, prhs));
    const kaArray* input = prhs[0];
    checkVector(input, "native2unicode");
    if (kaIsChar(input)) {
        plhs[0] = kaCreateSharedDataCopy(input);
        return;
    }

    const ArrayPtr converted(kaCreateConvertedCopy(input, ClassId::Uint8));
    if (!converted) {
        kaErrMsgIdAndTxt("KORVEX:native2unicode:InvalidType",
                         "Cannot pass non-numeric or non-character array to native2Unicode.");
    }
    if (kaIsEmpty(input)) {
        plhs[0] = kaCreateCharArray(kaGetDimensions(input));
        return;
    }

    const auto bytes = kaElements<std::uint8_t>(converted);
    kaArray* text =
        kaCreateStringFromNChars({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    if (!kaIsVector2D(text)) {
        kaErrMsgIdAndTxt("KORVEX:native2unicode:NonVectorOutput",
                         "At least one dimension of the output must be equal to 1.");
    }
    if (kaGetM(input) != 1) kaSetDimensions(text, {kaGetN(text), kaGetM(text)});
    plhs[0] = text;
}

void bnUnicode2nativeFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    const AutoRestoreUnicodeConverterName converter(characterSetOfCall(nlhs, nrhs, prhs));
    const kaArray* text = prhs[0];
    if (!kaIsChar(text)) kaErrMsg(HostMessage::StringExpected);
    checkVector(text, "unicode2native");
    plhs[0] = kaIsEmpty(text) ? kaCreateNumericArray(kaGetDimensions(text), ClassId::Uint8)
                              : kaArrayToByteChars(text);
}
