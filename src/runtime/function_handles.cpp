// str2func, functions, and char of a function handle.
#include "korvex/dispatcher.h"

#include "frame/handler.h"
#include "frame/messages.h"

// Turns a text into a function handle. The text is optional, so it is tested before use. A name
// that is not valid brings a warning and not an error: the handle is made all the same. The name
// is passed to the warning as a value, apart from the message.
void bnStr2funcFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 1});
    const auto name = kaArray2String(prhs[0]);
    if (!name) return;
    if (!kdIsValidFuncName(*name)) {
        ut_warning_id("KORVEX:str2func:invalidFunctionName", STR2FUNC_INVALID_FUNCTION_NAME,
                      name->c_str());
    }
    plhs[0] = kaFunctionHandleFromString(*name);
}

void bnCharOfFunctionHandleFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 1});
    // Tested before the conversion, which gives one text for one handle; an array of handles
    // raises the error instead.
    if (!kaIsScalar(prhs[0])) {
        kaErrMsgIdAndTxt("KORVEX:char:MustBeScalar", "Function_handle argument must be scalar");
    }
    plhs[0] = kaCreateString(kaFunctionHandleToString(prhs[0]));
}

void bnFunctionHandleInfoFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 1});
    // The same condition as for char of a handle, since the structure made below describes a
    // single function.
    if (!kaIsScalar(prhs[0])) {
        kaErrMsgIdAndTxt("KORVEX:char:MustBeScalar", "Function_handle argument must be scalar.");
    }
    plhs[0] = kaFunctionHandleToStruc(prhs[0]);
}
