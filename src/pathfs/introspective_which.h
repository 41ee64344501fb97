// What other builtins use of `which`.
#pragma once

#include <string_view>
#include <vector>

#include "korvex/which.h"

/// The place of the code that called the running builtin.
kdPlace callersPlace();

/// The functions that `which -all` finds for a name, in its order.
std::vector<kdEntry> runWhich(std::string_view name);
