// strfind and findstr.
#include "frame/handler.h"
#include "strfun/position_row.h"
#include "strfun/search.h"

namespace {

void checkFindArgs(const kaArray* text, const kaArray* pattern) {
    if (kaIsContainer(text) || kaIsContainer(pattern)) {
        kaErrMsgIdAndTxt("KORVEX:findstr:InputsMustBeCharArrays",
                         "Inputs must be character arrays.");
    }
    if (kaGetM(text) > 1 || kaGetM(pattern) > 1) {
        kaErrMsgIdAndTxt("KORVEX:strfind:MultiRowInput", "Input strings must have one row.");
    }
}

Positions find(const kaArray* text, const kaArray* pattern) {
    checkFindArgs(text, pattern);
    if (kaGetM(text) == 0 || kaGetM(pattern) == 0) return {};
    if (!kaIsChar(text) || !kaIsChar(pattern)) return findNumericPattern(text, pattern);
    return findCharPattern(kaGetChars(text), kaGetChars(pattern));
}

kaArray* indicesToDoubleRow(const Positions& positions) {
    return positionRow(positions, [](std::size_t index) { return index + 1; });
}

}  // namespace

void bnFindPatternFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 2, .maxIn = 2});
    plhs[0] = indicesToDoubleRow(find(prhs[0], prhs[1]));
}

void bnFindShorterInLongerFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 2, .maxIn = 2});
    const bool firstIsShorter = kaGetN(prhs[0]) < kaGetN(prhs[1]);
    plhs[0] = indicesToDoubleRow(firstIsShorter ? find(prhs[1], prhs[0]) : find(prhs[0], prhs[1]));
}
