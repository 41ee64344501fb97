// The forms of `warning` that query and change the states and modes of warnings.
#pragma once

#include <string>
#include <string_view>

#include "frame/handler.h"

/// Whether `name` is a message identifier, "all" or "last".
bool namesWarnings(std::string_view name);

/// Runs the setting form that `word`, the first argument, selects. False when it selects none.
bool runWarningSetting(std::string_view word, std::span<kaArray*> outputs, Arguments arguments);

/// Applies a struct array of identifiers and states: all of them or, after an error, none.
void setWarningStatesFromStruct(const kaArray* settings);
