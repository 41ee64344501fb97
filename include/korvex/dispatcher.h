// The dispatcher: which function a name means.
#pragma once

#include <string>
#include <string_view>

#include "korvex/ka.h"

/// What a name can mean, in the order in which they hide each other.
enum class FunctionKind {
    Nested,
    Subfunction,
    Private,
    ClassMethod,   ///< of the class system
    FolderMethod,  ///< a file in `@class`
    Builtin,
    Constructor,  ///< of the class system
    File,         ///< in the current folder, on the search path, or in a package of one of them
};

/// Whether a function could have this name: no keyword, and any packages joined on with dots.
bool kdIsValidFuncName(std::string_view name);

/// Whether the name is that of a builtin, the library's or the host's own.
bool kdIsIntFcn(std::string_view name);

/// Whether the class has a method of that name, in the class system or in a class folder.
bool kdHasMethod(const std::string& className, std::string_view name);

/// Has every name looked up afresh: files may have changed behind the host's back.
void kdRefreshCaches();
