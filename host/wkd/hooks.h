// What the interpreter plugs in, so that objects and function handles can be stored.
#pragma once

#include "korvex/ka.h"
#include "korvex/wkd.h"

namespace korvex::wkd {

/// In a file, an object or a function handle is its class and its state, a 1-by-1 struct.
struct ObjectHooks {
    /// The state of a value; null when it cannot be saved.
    ArrayPtr (*save)(const kaArray* value) = nullptr;
    /// The value of that class and state; null when the class is unknown. Runs no K code, and
    /// throws `Damaged` for a state that `save` would not have given.
    ArrayPtr (*load)(const wkdShape& shape, const kaArray* state) = nullptr;
};

void setObjectHooks(ObjectHooks hooks) noexcept;
const ObjectHooks& objectHooks() noexcept;

}  // namespace korvex::wkd
