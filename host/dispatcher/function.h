// What a name can stand for: a builtin, a K-file function, a method or a constructor.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "korvex/dispatcher.h"
#include "korvex/ka.h"

#include "dispatcher/source.h"

namespace korvex::dispatcher {

using Arguments = std::span<const kaArray* const>;

/// Something that a name can mean.
struct Function {
    FunctionKind kind;
    std::string name;
    std::string path;       ///< The file, which may hold any kind of code; empty if there is none.
    std::string className;  ///< Of a method.

    GatewayHandler handler = nullptr;  ///< Of a builtin.
    /// Of a class method or constructor. Its outputs belong to the running call.
    std::function<GatewayFunction> invoke;
    /// Of a class method: whether it takes a call that has an object of its class anywhere.
    std::function<bool(Arguments)> receives;
    bool takes(Arguments arguments) const { return !receives || receives(arguments); }

    /// The code of a function in a K-file. A file is first read when this is asked for.
    const Context& code() const;
    mutable Context loadedCode;
};

using FunctionPtr = std::shared_ptr<const Function>;

}  // namespace korvex::dispatcher
