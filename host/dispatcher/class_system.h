// What name resolution and indexing ask of the class system.
#pragma once

#include <string>
#include <string_view>

#include "dispatcher/function.h"

namespace korvex::dispatcher {

/// Each is null when there is none. Names of classes come with their packages.
FunctionPtr findClassMethod(std::string_view name, const std::string& className);
FunctionPtr findConstructor(std::string_view className);

bool isClassPackage(std::string_view name);

/// These raise an error for a property that is missing, or not open to K code.
ArrayPtr getProperty(const kaArray* object, const std::string& name);
void setProperty(const kaArray* object, const std::string& name, const kaArray* value);

}  // namespace korvex::dispatcher
