// The builtins by name, and the library that supplies most of them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "dispatcher/function.h"

namespace korvex::dispatcher {

/// The handlers behind one name.
struct Builtin {
    /// By the ClassId of the first argument, Unknown without one. Null where a class has none.
    std::array<FunctionPtr, static_cast<std::size_t>(ClassId::Object) + 1> byClass;
    /// Where there is one, it takes the calls that ask for an output.
    FunctionPtr withOutput;

    const FunctionPtr& select(ClassId firstArgument, int outputCount) const {
        if (outputCount > 0 && withOutput) return withOutput;
        return byClass[static_cast<std::size_t>(firstArgument)];
    }
};

/// Null when there is none. The record lasts until the library is unloaded.
const Builtin* findBuiltin(std::string_view name);

/// Binds a name to one handler for all classes.
void addBuiltin(std::string_view name, GatewayHandler handler);

/// The library of builtins: loaded, initialised and bound to its names while this object lives.
class Library {
public:
    explicit Library(const std::string& path);
    Library(const Library&) = delete;
    ~Library();

private:
    struct Closer {
        void operator()(void* module) const;
    };

    template <class Signature>
    Signature* entryPoint(const char* name) const;

    std::unique_ptr<void, Closer> module_;
    void (*terminate_)();
};

}  // namespace korvex::dispatcher
