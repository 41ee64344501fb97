// The host's functions that call, evaluate, and change the state of the session.
#include <algorithm>

#include "korvex/kpath.h"

#include "interpreter/host_functions.h"
#include "interpreter/objects.h"
#include "interpreter/session.h"

namespace korvex::interpreter {
namespace {

std::string textFrom(const kaArray* input) {
    if (!kaIsCharVector(input) && !(kaIsChar(input) && kaIsEmpty(input))) {
        kaErrMsg(HostMessage::StringExpected);
    }
    return kaArrayToStdString(input);
}

std::vector<std::string> textsFrom(Inputs inputs) {
    std::vector<std::string> texts;
    for (const kaArray* input : inputs) texts.push_back(textFrom(input));
    return texts;
}

void feval(Inputs inputs, Outputs outputs) {
    const Inputs arguments = inputs.subspan(1);
    if (kaIsFunctionHandle(inputs[0])) {
        return kaInvokeFunctionHandle(inputs[0], outputs.count, outputs.arrays,
                                      static_cast<int>(arguments.size()), arguments.data());
    }
    dispatcher::Callee callee(textFrom(inputs[0]), currentContext());
    callByName(callee, currentHome(), arguments, outputs);
}

void eval(Inputs inputs, Outputs outputs) {
    runCode(textFrom(inputs[0]), outputs);
}

void subsref(Inputs inputs, Outputs outputs) {
    const Levels levels = levelsFromStruct(inputs[1]);
    Values values;
    index(Value::view(inputs[0]), pathOf(levels), outputs.count, values);
    deliver(std::move(values), outputs);
}

ArrayPtr subsasgn(Inputs inputs) {
    const Levels levels = levelsFromStruct(inputs[1]);
    if (levels.empty()) return Value::share(inputs[2]);
    ArrayPtr target = Value::share(inputs[0]);
    ArrayPtr replacement = assign(target.get(), pathOf(levels), Value::share(inputs[2]));
    return replacement ? std::move(replacement) : std::move(target);
}

template <int Call::*count>
int argumentCount(Inputs) {
    const Call& call = inGetCurrentWS().call();
    if (!call.scope) {
        kaSimpleErrMsgIdAndTxt("KORVEX:notInFunction",
                               "'nargin' and 'nargout' have a meaning only in a function.");
    }
    return call.*count;
}

/// Clears the variables that match a pattern; all of them when there is no pattern.
void clearMatching(const inWorkspace& workspace, std::span<const std::string> patterns,
                   void (*clearOne)(std::string_view name)) {
    for (const inVariable& variable : inGetSeqVarPtrs(workspace)) {
        const auto matches = [&](const std::string& p) { return utPatternMatch(p, variable.name); };
        if (patterns.empty() || std::ranges::any_of(patterns, matches)) clearOne(variable.name);
    }
}

void clear(Inputs inputs) {
    const std::vector<std::string> words = textsFrom(inputs);
    if (std::ranges::any_of(words, [](const std::string& word) { return word.starts_with('-'); })) {
        kaErrMsg(HostMessage::InvalidOption);
    }
    const std::string first = words.empty() ? "" : words[0];
    if (first == "global") {
        return clearMatching(inGetGlobalWS(), std::span(words).subspan(1), clearGlobal);
    }
    if (first == "all") {
        clearMatching(inGetCurrentWS(), {}, inClearArrayInCurrentWS);
        clearMatching(inGetGlobalWS(), {}, clearGlobal);
    }
    if (first == "all" || first == "functions") {
        forgetPrograms();
        return kpRefreshAllDirectories();
    }
    clearMatching(inGetCurrentWS(), words, inClearArrayInCurrentWS);
}

void addpath(Inputs inputs) {
    std::vector<std::string> folders = textsFrom(inputs);
    const PathEnd end = folders.back() == "-end" ? PathEnd::Back : PathEnd::Front;
    if (end == PathEnd::Back) {
        folders.pop_back();
    } else {
        std::ranges::reverse(folders);
    }
    for (const std::string& folder : folders) {
        if (kpAddDir(folder, end)) continue;
        kaWarningMsgIdAndTxt("KORVEX:addpath:notAFolder", "'%s' is not a folder.", folder.c_str());
    }
}

void quit(Inputs inputs) {
    if (inputs.empty()) throw QuitRequest{};
    const int status = kaIsIntScalar(inputs[0]) ? kaGetScalarInt(inputs[0]) : -1;
    if (status < 0 || status > UINT8_MAX) {
        kaSimpleErrMsgIdAndTxt("KORVEX:quit:badStatus",
                               "The exit status is a whole number from 0 to 255.");
    }
    throw QuitRequest{status};
}

}  // namespace

void addControlFunctions() {
    using dispatcher::addBuiltin;
    addBuiltin("feval", gateway<feval, 1, anyNumber>);
    addBuiltin("eval", gateway<eval, 1>);
    addBuiltin("subsref", gateway<subsref, 2>);
    addBuiltin("subsasgn", gateway<subsasgn, 3>);
    addBuiltin("nargin", gateway<argumentCount<&Call::inputCount>, 0>);
    addBuiltin("nargout", gateway<argumentCount<&Call::outputCount>, 0>);
    addBuiltin("clear", gateway<clear, 0, anyNumber>);
    addBuiltin("addpath", gateway<addpath, 1, anyNumber>);
    addBuiltin("quit", gateway<quit, 0, 1>);
}

}  // namespace korvex::interpreter
