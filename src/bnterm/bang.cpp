// The shell escape: the statement `!` and the builtins system and unix.
#include <sys/wait.h>

#include <array>

#include "korvex/dispatcher.h"

#include "bnterm/command_relay.h"
#include "bnterm/shell_debug.h"
#include "frame/exported_object.h"
#include "frame/handler.h"
#include "frame/registration.h"

KORVEX_EXPORT_OBJECT(ShellHelper, bangInstance)

namespace {

bool shellErrorsEnabled = true;

/// Shells report the death of a command by a signal as this plus the signal's number.
constexpr int signalBase = 128;

std::string signalName(int signal) {
    static constexpr std::array names = {
        "Interrupt",
        "Quit",
        "Illegal instruction",
        "Trace/breakpoint trap",
        "Aborted",
        "Bus error",
        "Floating point exception",
        "Killed",
        "User defined signal 1",
        "Segmentation fault",
        "User defined signal 2",
        "Broken pipe",
        "Alarm clock",
        "Terminated",
    };
    const auto index = static_cast<std::size_t>(signal - SIGINT);
    return index < names.size() ? names[index] : utSprintf("Signal %i", signal);
}

struct Ending {
    int result;
    std::string text;
    bool bySignal = false;
};

Ending shellStatusText(int status) {
    const int result = WIFEXITED(status)     ? WEXITSTATUS(status)
                       : WIFSIGNALED(status) ? signalBase + WTERMSIG(status)
                                             : status;
    if (result == 126) return {result, "Permission denied"};
    if (result == 127) return {result, "File not found"};
    if (result > signalBase && !WIFSTOPPED(status)) {
        return {result, signalName(result - signalBase), true};
    }
    return {result, utSprintf("Error %i", result)};
}

CommandResult runCommand(const std::string& command, OutputUse use) {
    init_bangInstance(1);
    const ScopeExit refresh(kdRefreshCaches);
    if (command == "!") {
        toggleShellDebug(bangInstance->terminal());
        return {};
    }
    shellDebugPrintf("BANG: command `%s'\n", command.c_str());
    return relayCommand(*bangInstance, command, isBackgroundCommand(command) ? OutputUse{} : use);
}

/// Without `plhs` this is the statement `!`, whose only way to report a failure is an error.
void runShellCommand(int nlhs, kaArray* plhs[], const std::string& command, bool echo) {
    const bool collect = nlhs >= 2;
    const auto [status, output] = runCommand(command, {collect, echo || !collect});

    const Ending ending = shellStatusText(status);
    if (status != 0 && !plhs && shellErrorsEnabled) {
        kaErrMsgIdAndTxt("KORVEX:bang:SignalReceived", "%s: %s", command.c_str(),
                         ending.text.c_str());
    }
    if (ending.bySignal) utPrintf("%s: %s\n", command.c_str(), ending.text.c_str());

    if (!plhs) return;
    plhs[0] = kaCreateDoubleScalar(ending.result);
    if (collect) plhs[1] = kaCreateString({output.data(), output.size()});
}

}  // namespace

void bnShellEscapeFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 0, .minIn = 1, .maxIn = 1});
    runShellCommand(0, nullptr, stringArgument(prhs[0]), true);
}

void bnSystemFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 2, .minIn = 1, .maxIn = 2});
    const std::string command = stringArgument(prhs[0]);
    const bool echo = nrhs == 2;
    if (echo) {
        if (const std::string option = stringArgument(prhs[1]); option != "-echo") {
            kaErrMsgIdAndTxt("KORVEX:system:UnrecognizedOption", "Unrecognized option: %s",
                             option.c_str());
        }
    }
    runShellCommand(nlhs, plhs, command, echo);
}

void registerShellSettings() {
    svRegisterOneArg("EnableBangErrors", 1, [](int value) { shellErrorsEnabled = value != 0; });
}

void startShellEscape() {
    try {
        init_bangInstance(1);
    } catch (const Vantrel::System::IUserException&) {
        // The other builtins need no shell. The first command tries again, and reports the error.
    }
}
