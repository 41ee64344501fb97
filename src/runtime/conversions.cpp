// double, single, the integer classes, logical, tochar, string, complex and cast.
#include "frame/handler.h"

namespace {

// Shared by the conversion handlers and by cast. The counts are checked before prhs[0] is read,
// and the result goes to plhs[0] even when the caller asked for no output.
void convertTo(ClassId target, int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 1});
    plhs[0] = kaMustBe(prhs[0], target);
}

}  // namespace

// `target` is the bare enumerator, since the macro adds `ClassId::` itself: the row for Int8
// becomes a function that calls convertTo(ClassId::Int8, ...).
#define CONVERSION_HANDLER(name, target)                                    \
    void name(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) { \
        convertTo(ClassId::target, nlhs, plhs, nrhs, prhs);                 \
    }

CONVERSION_HANDLER(bnToDoubleFcn, Double)
CONVERSION_HANDLER(bnToSingleFcn, Single)
CONVERSION_HANDLER(bnToUint8Fcn, Uint8)
CONVERSION_HANDLER(bnToUint16Fcn, Uint16)
CONVERSION_HANDLER(bnToUint32Fcn, Uint32)
CONVERSION_HANDLER(bnToUint64Fcn, Uint64)
CONVERSION_HANDLER(bnToInt8Fcn, Int8)
CONVERSION_HANDLER(bnToInt16Fcn, Int16)
CONVERSION_HANDLER(bnToInt32Fcn, Int32)
CONVERSION_HANDLER(bnToInt64Fcn, Int64)
CONVERSION_HANDLER(bnToLogicalFcn, Logical)
CONVERSION_HANDLER(bnToCharFcn, Char)

#undef CONVERSION_HANDLER

void bnStringFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    // Only a warning, so the call goes on to bnToCharFcn, which checks the counts and makes the
    // result.
    kaWarningMsgIdAndTxt(
        "KORVEX:string:Obsolete",
        "string is obsolete and will be discontinued.\n         Use char instead.");
    bnToCharFcn(nlhs, plhs, nrhs, prhs);
}

void bnMakeComplexFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 2});
    // With one argument prhs[1] must not be read, so a null stands for the second part.
    plhs[0] = kaMustBeComplex(prhs[0], nrhs == 2 ? prhs[1] : nullptr);
}

void bnCastFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 2, .maxIn = 2});
    if (!kaIsChar(prhs[1])) {
        kaErrMsgIdAndTxt("KORVEX:cast:mustBeString", "Second input must be a string.");
    }
    // Lower case first, so that "UINT8" and "uint8" name the same class.
    const ClassId target = kaClassIdFromName(utLowerCase(stringArgument(prhs[1])));
    if (!isPlainClass(target)) {
        kaErrMsgIdAndTxt("KORVEX:cast:UnsupportedClass", "Unsupported class for conversion.");
    }
    // Both paths pass 1 in place of nrhs: the class name is not part of the value, and convertTo
    // accepts exactly one input.
    if (target == ClassId::Char) return bnCharFcn(nlhs, plhs, 1, prhs);
    convertTo(target, nlhs, plhs, 1, prhs);
}
