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

/// What is left of a handle when the run that made it is over.
struct HandleParts {
    std::string text;             ///< A name, or an anonymous function from its `@` on.
    dispatcher::Context context;  ///< Where it was made.
    ArrayPtr captures;            ///< A 1-by-1 struct.
};

HandleParts partsOf(const kaArray* handle);
/// The text is parsed, never run.
ArrayPtr assembleHandle(const HandleParts& parts);

}  // namespace korvex::interpreter
