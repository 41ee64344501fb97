// The questions that cellfun answers by name, without calling a function.
#pragma once

#include "frame/handler.h"

/// cellfun with a text in place of a handle: one of eight fixed questions about every element,
/// answered without calling any function.
kaArray* cellfunNamedFastPath(Arguments arguments);
