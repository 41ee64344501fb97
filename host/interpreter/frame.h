// The stack of running code.
#pragma once

#include "interpreter/workspace.h"

namespace korvex::interpreter {

/// The code of a scope, running in a workspace. It is the innermost frame from its construction
/// on, which raises an error when there are too many. Scripts and evaluated code have frames of
/// their own on the workspace of their caller; a script's is a call, evaluated code's is none.
class Frame {
public:
    enum class Kind { Call, Evaluated };

    Frame(Scope& scope, inWorkspace& workspace, Kind kind = Kind::Call);
    Frame(const Frame&) = delete;
    ~Frame() { innermost_ = caller_; }

    /// Null when no code is running.
    static Frame* innermost() { return innermost_; }
    Frame* caller() const { return caller_; }

    Scope& scope() const { return scope_; }
    inWorkspace& workspace() const { return workspace_; }

    Binding& binding(std::size_t slot) const { return *bindings_[slot]; }
    Binding& binding(const Node& name) const { return binding(scope_.program[name].slot); }
    Variable& variable(const Node& name) const { return binding(name).variable(); }

    int line() const { return line_; }
    void setLine(int line) { line_ = line; }

private:
    static inline Frame* innermost_ = nullptr;

    Scope& scope_;
    inWorkspace& workspace_;
    Frame* caller_ = innermost_;
    /// Calls nested below this frame; the code at the top level is no call.
    int depth_;
    int line_ = scope_.node.position.line;
    boost::container::small_vector<Binding*, 8> bindings_;
};

/// The place of the running code, for resolving the names that it uses.
const dispatcher::Context& currentContext();

/// The run whose nested functions the running code sees.
inline RunId currentHome() {
    return inGetCurrentWS().call().home;
}

/// Raises an error when the thread's own stack runs low. Whatever recurses on K's behalf calls it.
void checkStackRoom();

/// Sets the bound of `checkStackRoom` for the calling thread.
void measureStack();

}  // namespace korvex::interpreter
