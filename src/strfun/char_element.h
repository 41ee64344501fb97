// The check on the elements of a cell that must hold text.
#pragma once

#include "korvex/ka.h"

/// Returns `element`, or raises the error `identifier` when it is unset or not char.
inline const kaArray* checkedCharElement(const kaArray* element, const char* identifier) {
    if (element && kaIsChar(element)) return element;
    kaErrMsgIdAndTxt(identifier, "Cell elements must be character arrays.");
}
