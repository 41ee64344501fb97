/*
 * Hands each loaded value on, either to the current workspace, with an event, or into the one
 * array that load returns.
 */
#include "workspace/load_destination.h"

#include "korvex/interpreter.h"

void WorkspaceDestination::putAsciiMatrix(ArrayPtr matrix, const std::string& name) {
    putVariable(std::move(matrix), name, false);
}

void WorkspaceDestination::putVariable(ArrayPtr value, const std::string& name, bool global) {
    // Asked before anything is stored, for afterwards the name would exist in either case.
    const bool existed =
        inIsDefinedVariable(name) || (global && inFindArrayInWS(inGetGlobalWS(), name));
    if (global) inPutArrayInGlobalWS(name);
    inAssignInWS(inGetCurrentWS(), name, value);
    inTriggerWSEvent(existed ? WorkspaceEvent::Changed : WorkspaceEvent::Added, name);
}

void LHSDestination::putAsciiMatrix(ArrayPtr matrix, const std::string&) {
    // Replaces the empty struct made at construction.
    out_ = std::move(matrix);
}

void LHSDestination::putVariable(ArrayPtr value, const std::string& name, bool) {
    kaSetField(out_.get(), 0, name, value.release());
}
