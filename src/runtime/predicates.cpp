// The questions about a value: ischar, islogical, iscell, isstruct, issparse, isreal, isglobal and
// isfield.
#include "frame/handler.h"

namespace {

template <bool (*holds)(const kaArray*)>
void answer(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 1});
    plhs[0] = kaCreateLogicalScalar(holds(prhs[0]));
}

bool isReal(const kaArray* value) {
    return kaIsPlain(value) && !kaIsComplex(value);
}

bool isGlobal(const kaArray* value) {
    return kaGetVariableKind(value) == VariableKind::Global;
}

bool hasField(const kaArray* record, const kaArray* nameOrNull) {
    constexpr std::size_t nameBufferSize = 64;
    const BoundedText name = kaGetString(kaOrEmpty(nameOrNull), nameBufferSize);
    return name.fits && kaGetFieldNumber(record, name.text);
}

}  // namespace

void bnIsCharFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    answer<kaIsChar>(nlhs, plhs, nrhs, prhs);
}

void bnIsLogicalFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    answer<kaIsLogical>(nlhs, plhs, nrhs, prhs);
}

void bnIsCellFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    answer<kaIsCell>(nlhs, plhs, nrhs, prhs);
}

void bnIsStructFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    answer<kaIsStruct>(nlhs, plhs, nrhs, prhs);
}

void bnIsSparseFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    answer<kaIsSparse>(nlhs, plhs, nrhs, prhs);
}

void bnIsRealFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    answer<isReal>(nlhs, plhs, nrhs, prhs);
}

void bnIsglobalFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    kaWarningMsgIdAndTxt(
        "KORVEX:isglobal:obsolete",
        "isglobal is obsolete and will be discontinued.  Type \"help isglobal\" for more details.");
    answer<isGlobal>(nlhs, plhs, nrhs, prhs);
}

void bnIsFieldFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 2, .maxIn = 2});
    const kaArray* record = prhs[0];
    const kaArray* names = prhs[1];
    if (!kaIsStruct(record) || !kaIsCell(names) || kaIsEmpty(names)) {
        plhs[0] = kaCreateLogicalScalar(hasField(record, names));
        return;
    }
    plhs[0] = kaCreateLogicalArray(kaGetDimensions(names));
    std::ranges::transform(kaGetCells(names), kaWritableElements<bool>(plhs[0]).begin(),
                           [record](const kaArray* name) { return hasField(record, name); });
}
