// Lets a program that embeds the host follow what `load` does to the workspace.
#pragma once

#include <functional>
#include <string_view>

#include "korvex/interpreter.h"

namespace korvex::interpreter {

using WorkspaceObserver = std::function<void(WorkspaceEvent, std::string_view name)>;

/// There is one at a time, and none at the start.
void setWorkspaceObserver(WorkspaceObserver observer);

}  // namespace korvex::interpreter
