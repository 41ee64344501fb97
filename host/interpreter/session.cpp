#include "interpreter/session.h"

#include <csignal>

#include "korvex/kpath.h"
#include "korvex/services.h"

#include "interpreter/handles.h"
#include "interpreter/host_functions.h"
#include "interpreter/saved_objects.h"
#include "ka/gateway.h"
#include "ut/hooks.h"
#include "wkd/hooks.h"

namespace korvex::interpreter {
namespace {

std::vector<ut::StackFrame> callStack() {
    std::vector<ut::StackFrame> frames;
    for (inStackFrame& frame : inQueryKfunctionStack(SIZE_MAX)) {
        frames.push_back({std::move(frame.file), std::move(frame.name), frame.line});
    }
    return frames;
}

/// Runs code from outside the session, where files may have changed since the last time.
template <class Action>
void runTopLevel(Action action) {
    kpRefreshAllDirectories();
    // Whatever ends the statement, an interrupt or `quit` too, leaves the state as it was.
    Vantrel::System::trapError<void>(action, [] { ka::rethrowAsEnvelope(); });
}

}  // namespace

Session::Session()
    : library_(std::make_unique<dispatcher::Library>(svKorvexRoot() + "/lib/libvlbuiltins.so")) {
    measureStack();
    // A write past the limit on file sizes then fails as a full disk does, and the session goes on.
    std::signal(SIGXFSZ, SIG_IGN);
    ut::setCallStackSource(callStack);
    ka::setFunctionHandleFactory(createNamedHandle);
    wkd::setObjectHooks({.save = inRunSaveObjFunction, .load = inRunLoadObjFunction});
    addArrayFunctions();
    addQueryFunctions();
    addControlFunctions();
    addHelpFunctions();
}

Session::~Session() {
    // Objects run the library's code when they are destroyed, so they go first.
    reset();
}

void Session::run(std::string_view code) {
    runTopLevel([&] { runCode(code); });
}

void Session::runFile(const std::string& path) {
    runTopLevel([&] {
        const auto code = mainContext(dispatcher::loadSource(kpFullPath(path).value_or(path)));
        const auto function = std::make_shared<dispatcher::Function>(dispatcher::Function{
            .kind = FunctionKind::File, .name = code.name(), .loadedCode = code});
        Values unused;
        collectOutputs(0, unused, [&](Outputs outputs) { callFunction(function, 0, {}, outputs); });
    });
}

ArrayPtr Session::evaluate(std::string_view code) {
    kaArray* value = nullptr;
    runTopLevel([&] { runCode(code, {1, &value}); });
    return ArrayPtr(value);
}

void Session::reset() {
    baseWorkspace().reset();
    inGetGlobalWS().reset();
    forgetPrograms();
    dispatcher::forgetSources();
}

}  // namespace korvex::interpreter
