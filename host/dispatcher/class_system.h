// What name resolution asks of the class system.
#pragma once

#include <string>
#include <string_view>

#include "dispatcher/function.h"

namespace korvex::dispatcher {

/// Each is null when there is none. Names of classes come with their packages.
FunctionPtr findClassMethod(std::string_view name, const std::string& className);
FunctionPtr findConstructor(std::string_view className);

bool isClassPackage(std::string_view name);

}  // namespace korvex::dispatcher
