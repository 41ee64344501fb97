// The interpreter: workspaces, calls and evaluation, and the stack of running K functions.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/ka.h"

// ---- Workspaces ---------------------------------------------------------------------------------

/// A set of variables. A reference to one is good until the running builtin returns.
class inWorkspace;

/// That of the code that called the builtin.
inWorkspace& inGetCurrentWS();
/// That of the code that called the running function; at the command line, the current one.
inWorkspace& inGetCallersWorkSpace();
inWorkspace& inGetGlobalWS();

/// A variable's own array, which `kaGetVariableKind` tells the kind of, or null. It is good until
/// the variable changes, which any evaluation may cause: keep a shared-data copy across one.
const kaArray* inFindArrayInWS(const inWorkspace& workspace, std::string_view name);

inline const kaArray* inGetNameInSymbolTable(std::string_view name) {
    return inFindArrayInWS(inGetCurrentWS(), name);
}
inline bool inIsDefinedVariable(std::string_view name) {
    return inGetNameInSymbolTable(name) != nullptr;
}

struct inVariable {
    std::string name;
    const kaArray* value;         ///< As from `inFindArrayInWS`.
    std::string nestingFunction;  ///< The function it belongs to, as "outer/inner"; may be empty.
    int level;  ///< 1, and one more for each function around that one; 0 in the global workspace.
};

/// The variables that a workspace sees, the innermost level first and then by name.
std::vector<inVariable> inGetSeqVarPtrs(const inWorkspace& workspace);

/// Sets a variable to a shared-data copy of `value`. One that is global or persistent stays so.
/// The arguments of the running builtins stay valid, also when they came from that variable.
/// Raises an error unless `inIsValidName` takes the name.
void inAssignInWS(inWorkspace& workspace, std::string_view name, const kaArray* value);

/// Makes a variable of the current workspace global, as the statement `global` does.
void inPutArrayInGlobalWS(std::string_view name);

/// Removes a variable, if there is one. Of a global variable only this workspace's view goes.
void inClearArrayInCurrentWS(std::string_view name);

enum class WorkspaceEvent { Added = 0x40000000, Changed = 0x08000000 };

/// Reports a variable of the current workspace to whoever has asked the host for such events.
void inTriggerWSEvent(WorkspaceEvent event, std::string_view name);

// ---- Names --------------------------------------------------------------------------------------

bool inIsKeyword(std::string_view name);
/// A letter followed by letters, digits and underscores, 63 at most. Keywords pass.
bool inIsValidName(std::string_view name);

// ---- Calls and evaluation -----------------------------------------------------------------------
// Errors leave as `KExceptionEnvelope`. Results belong to the running call.

/// Calls the function that the name means for these arguments, by the gateway convention. All
/// `nlhs` outputs are set, or an error is raised; with `nlhs` 0, `plhs[0]` may be left null.
void inCallFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[], std::string_view name);

/// The same for one output.
inline ArrayPtr inCallForValue(std::string_view name, std::span<const kaArray*> inputs) {
    kaArray* output = nullptr;
    inCallFcn(1, &output, static_cast<int>(inputs.size()), inputs.data(), name);
    return ArrayPtr(output);
}

/// Runs statements in the current workspace. After an error the answer is false, and the error is
/// the last error.
[[nodiscard]] bool inEvalCmd(std::string_view code);

/// Runs statements in the current workspace. The last is an expression, whose value is returned.
kaArray* inFullEvalFcn(std::string_view code);

/// The function handle for a text such as "@(x) x + 1". Any other text is an error, and never runs.
kaArray* inAnonymousFunction(std::string_view text);

/// Calls one function handle many times in a row, as cellfun does. Each call is as
/// `kaInvokeFunctionHandle` makes it, but a handle that names a builtin calls its handler without
/// a new look-up while the arguments' classes and the search path leave the choice as it was. The
/// handle must outlive the object, as the arguments of the running builtin do.
class inRepeatedCall {
public:
    explicit inRepeatedCall(const kaArray* handle);

    void operator()(int nlhs, kaArray* plhs[], std::span<const kaArray*> arguments) const;

    /// Where `callEach` stopped: at the end, or at the first element that needs the general way.
    struct Stop {
        std::size_t index;
        bool called;  ///< That element's call was made, and its one output is in `result`.
    };

    /// The calls of a loop over the elements from `first` on, each passed as the one argument (an
    /// unset one as `kaEmptyDouble()`), while the handle names a builtin for it and `output` takes
    /// its result at the element's index as `kaTrySetElement` does; each result stored so is
    /// destroyed. Interrupts are polled before each call. A result that stops the loop is a
    /// temporary of the running call, or null when the function gave none.
    Stop callEach(std::span<const kaArray* const> elements, std::size_t first, int nlhs,
                  kaArray* output, kaArray*& result) const;

private:
    const kaArray* handle_;
    const void* named_;  ///< The handle's record when it names a function.
};

// ---- The call stack -----------------------------------------------------------------------------

/// A running function or script.
struct inStackFrame {
    std::string file;  ///< Absolute.
    std::string name;  ///< "outer/inner" for a nested function.
    int line;
};

/// At most `depth` frames, innermost first. Takes nothing from the host heap.
std::vector<inStackFrame> inQueryKfunctionStack(std::size_t depth);

/// The innermost frame; nothing at the command line.
std::optional<inStackFrame> inGetCurrentKFrameFileLine();
