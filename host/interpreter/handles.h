// Function handles.
#pragma once

#include <string_view>

#include "interpreter/frame.h"

namespace korvex::interpreter {

/// `@name`, as the running code sees the name.
kaArray* createNamedHandle(std::string_view name);

/// `@(x) ...`, with the values that the variables it names have in `frame` now.
ArrayPtr createAnonymousHandle(const Frame& frame, const Node& lambda);

/// Handles are equal when they are copies of one, or name the same function.
bool areEqualHandles(const kaArray* a, const kaArray* b);

}  // namespace korvex::interpreter
