// What data files keep of objects and function handles: the two halves of `wkd::ObjectHooks`.
#pragma once

#include "korvex/wkd.h"

namespace korvex::interpreter {

ArrayPtr inRunSaveObjFunction(const kaArray* value);
ArrayPtr inRunLoadObjFunction(const wkdShape& shape, const kaArray* state);

}  // namespace korvex::interpreter
