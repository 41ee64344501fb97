// Workspaces: the variables of one run of a function, and how they are bound.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/interpreter.h"

#include "interpreter/program.h"

namespace korvex::interpreter {

/// A name's place in a workspace: its own variable, or a view of a global or persistent one.
/// Bindings last as long as their workspace; clearing one only takes the value away.
class Binding {
public:
    Variable& variable() const { return *variable_; }

    /// A variable that has no value yet takes over this name's, or becomes [].
    void linkTo(Variable& shared);
    void clear();

private:
    Variable own_;
    Variable* variable_ = &own_;
};

/// Names one run of a function, and stays safe to hold after that has returned.
using RunId = std::uint64_t;

/// How a function was called.
struct Call {
    Scope* scope = nullptr;
    /// The run whose nested functions the code sees. It is this one, unless the function is
    /// anonymous: then it is the run that made it.
    RunId home = 0;
    inWorkspace* parent = nullptr;  ///< Of the function around a nested one.
    int inputCount = 0;
    int outputCount = 0;
};

}  // namespace korvex::interpreter

class inWorkspace {
public:
    using Binding = korvex::interpreter::Binding;
    using Call = korvex::interpreter::Call;

    /// The command line's, or the global one.
    explicit inWorkspace(VariableKind kind) : kind_(kind) {}
    explicit inWorkspace(const Call& call) : call_(call), slots_(call.scope->slots.size()) {}
    inWorkspace(const inWorkspace&) = delete;

    const Call& call() const { return call_; }
    /// Whether this is the workspace of a function that has a name.
    bool isOfFunction() const;

    /// Null for a name that the workspace has never seen.
    Binding* find(std::string_view name) const;
    /// The same, but adds the name if need be.
    Binding& bind(std::string_view name);
    Binding& bind(const korvex::interpreter::Scope& scope, std::size_t slot) {
        const bool isOwn = &scope == call_.scope && !call_.parent;
        return isOwn ? slots_[slot] : bind(scope.slots[slot].name);
    }

    /// Visits the bindings that the workspace itself holds, with or without a value.
    void forEach(const std::function<void(std::string_view name, Binding&)>& visit) const;

    /// Forgets even the names. No code may be running.
    void reset() { added_.clear(); }

private:
    Call call_;
    VariableKind kind_ = VariableKind::Local;
    mutable std::vector<Binding> slots_;  ///< The names in the function's own code.
    mutable std::map<std::string, Binding, std::less<>> added_;  ///< By scripts, `eval` and `load`.
};

namespace korvex::interpreter {

inWorkspace& baseWorkspace();

/// Removes a global variable from every workspace.
void clearGlobal(std::string_view name);

}  // namespace korvex::interpreter
