#include "interpreter/calls.h"

#include <algorithm>

#include "interpreter/evaluator.h"
#include "ka/gateway.h"

namespace korvex::interpreter {
namespace {

using dispatcher::Function;

RunId lastRun = 0;

bool endsWith(const Node& names, std::string_view name) {
    return !names.children.empty() && names.children.back().text == name;
}

[[noreturn]] void failUndefined(const std::string& name, Inputs inputs) {
    if (inputs.empty()) {
        kaErrMsgIdAndTxt("KORVEX:undefinedName", "Undefined function or variable '%s'.",
                         name.c_str());
    }
    kaErrMsgIdAndTxt("KORVEX:undefinedName", "Undefined function '%s' for an input of class %s.",
                     name.c_str(), kaGetClassName(inputs[0]).c_str());
}

/// The workspace of the function that a nested one is defined in.
inWorkspace& parentWorkspace(const dispatcher::Context& nested, RunId home) {
    const Node* parent = nested.parent();
    for (const Frame* frame = Frame::innermost(); frame; frame = frame->caller()) {
        inWorkspace* workspace = &frame->workspace();
        if (!workspace->isOfFunction() || workspace->call().home != home) continue;
        for (; workspace; workspace = workspace->call().parent) {
            if (&workspace->call().scope->node == parent) return *workspace;
        }
    }
    kaErrMsgIdAndTxt("KORVEX:parentHasReturned",
                     "The nested function '%s' can be called only while its parent runs.",
                     nested.name().c_str());
}

Values outputValues(const Frame& frame, const Node& names, std::size_t count) {
    Values values;
    for (const Node& name : names.children) {
        if (values.size() == std::max<std::size_t>(count, 1)) break;
        const kaArray* value = frame.variable(name).get();
        if (&name == &names.children.back() && name.text == "varargout") {
            if (!value) break;
            if (!kaIsCell(value)) {
                kaSimpleErrMsgIdAndTxt("KORVEX:badVarargout", "'varargout' must be a cell array.");
            }
            for (const kaArray* element : kaGetCells(value)) {
                values.push_back(Value::view(kaOrEmpty(element)));
            }
        } else if (value) {
            values.push_back(Value::view(value));
        } else if (count == 0) {
            break;
        } else {
            kaErrMsgIdAndTxt("KORVEX:unassignedOutputs",
                             "Output '%s' was not set in the call of '%s'.", name.text.c_str(),
                             frame.scope().context.name().c_str());
        }
    }
    return values;
}

void callScript(Scope& scope, Inputs inputs, Outputs outputs) {
    if (outputs.count > 0 || !inputs.empty()) {
        kaErrMsgIdAndTxt("KORVEX:scriptNotAFunction",
                         "'%s' is a script: it takes no inputs and gives no outputs.",
                         scope.context.name().c_str());
    }
    Frame frame(scope, inGetCurrentWS());
    Evaluator(frame).execute(scope.node.children);
}

void callKFunction(const Function& function, RunId home, Inputs inputs, Outputs outputs) {
    const dispatcher::Context& code = function.code();
    Scope& scope = scopeOf(code);
    if (!code.definition) return callScript(scope, inputs, outputs);

    const Node& outputNames = scope.node[0];
    const auto outputCount = static_cast<std::size_t>(outputs.count);
    if (outputCount > outputNames.children.size() && !endsWith(outputNames, "varargout")) {
        kaErrMsg(HostMessage::TooManyOutputs);
    }
    const bool isNested = function.kind == FunctionKind::Nested;
    inWorkspace workspace({.scope = &scope,
                           .home = ++lastRun,
                           .parent = isNested ? &parentWorkspace(code, home) : nullptr,
                           .inputCount = static_cast<int>(inputs.size()),
                           .outputCount = outputs.count});
    Frame frame(scope, workspace);
    bindInputs(frame, scope.node[1], inputs);
    Evaluator(frame).execute(scope.node[2].children);
    Values values = outputValues(frame, outputNames, outputCount);
    if (values.size() < outputCount) failUnsetOutput(function, values.size());
    deliver(std::move(values), outputs);
}

}  // namespace

void failUnsetOutput(const Function& function, std::size_t index) {
    kaErrMsgIdAndTxt("KORVEX:unassignedOutputs", "Output %zu was not set in the call of '%s'.",
                     index + 1, function.name.c_str());
}

void callFunction(dispatcher::FunctionPtr function, RunId home, Inputs inputs, Outputs outputs) {
    if (function->handler) return callBuiltin(*function, inputs, outputs);
    checkStackRoom();
    if (!function->invoke) return callKFunction(*function, home, inputs, outputs);
    function->invoke(outputs.count, outputs.arrays, static_cast<int>(inputs.size()), inputs.data());
}

void callByName(dispatcher::Callee& callee, RunId home, Inputs inputs, Outputs outputs) {
    if (const Function* builtin = callee.knownBuiltin(inputs, outputs.count)) {
        return callBuiltin(*builtin, inputs, outputs);
    }
    const dispatcher::FunctionPtr& function = callee.select(inputs, outputs.count);
    if (!function) failUndefined(callee.name(), inputs);
    callFunction(function, home, inputs, outputs);
}

void bindInputs(const Frame& frame, const Node& parameters, Inputs inputs) {
    const bool takesRest = endsWith(parameters, "varargin");
    const std::size_t namedCount = parameters.children.size() - takesRest;
    if (inputs.size() > namedCount && !takesRest) kaErrMsg(HostMessage::TooManyInputs);

    const std::size_t given = std::min(namedCount, inputs.size());
    for (std::size_t i = 0; i < given; ++i) {
        frame.variable(parameters[i]).set(Value::share(inputs[i]));
    }
    if (!takesRest) return;
    const Inputs rest = inputs.subspan(given);
    ArrayPtr cell(kaCreateCellMatrix(rest.empty() ? 0 : 1, rest.size()));
    for (std::size_t i = 0; i < rest.size(); ++i) {
        kaSetCell(cell.get(), i, kaCreateSharedDataCopy(rest[i]));
    }
    frame.variable(parameters.children.back()).set(std::move(cell));
}

void deliver(Values values, Outputs outputs) {
    const auto wanted = static_cast<std::size_t>(outputs.count);
    if (values.size() < wanted) kaErrMsg(HostMessage::TooManyOutputs);
    const std::size_t count = std::min(values.size(), std::max<std::size_t>(wanted, 1));
    for (std::size_t i = 0; i < count; ++i) values[i] = std::move(values[i]).take();
    // Nothing can fail from here on, so the caller gets all of the outputs or none.
    for (std::size_t i = 0; i < count; ++i) {
        outputs.arrays[i] = std::move(values[i]).take().release();
    }
}

void runCode(std::string_view code, Outputs outputs) {
    const auto program = std::make_shared<Program>(dispatcher::parseCode(code), currentContext());
    const std::span statements(program->topScope().node.children);
    // Evaluated code runs within the call that evaluates it, as feval's function does.
    Frame frame(program->topScope(), inGetCurrentWS(), Frame::Kind::Evaluated);
    Evaluator evaluator(frame);
    if (outputs.count == 0) return evaluator.execute(statements);

    if (statements.empty() || (statements.back().kind != NodeKind::Expression &&
                               statements.back().kind != NodeKind::Command)) {
        kaSimpleErrMsgIdAndTxt("KORVEX:notAnExpression",
                               "Code that gives a value must end in an expression.");
    }
    evaluator.execute(statements.first(statements.size() - 1));
    Values values;
    evaluator.evaluateStatement(statements.back(), outputs.count, values);
    deliver(std::move(values), outputs);
}

}  // namespace korvex::interpreter

using namespace korvex;

void inCallFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[], std::string_view name) {
    std::fill_n(plhs, plhs ? std::max(nlhs, 1) : 0, nullptr);
    try {
        dispatcher::Callee callee(std::string(name), {});
        interpreter::callByName(callee, 0, {prhs, static_cast<std::size_t>(nrhs)}, {nlhs, plhs});
    } catch (...) {
        ka::rethrowAsEnvelope();
    }
}

bool inEvalCmd(std::string_view code) {
    return interpreter::attempt([&] { interpreter::runCode(code); });
}

kaArray* inFullEvalFcn(std::string_view code) {
    kaArray* value = nullptr;
    try {
        interpreter::runCode(code, {1, &value});
    } catch (...) {
        ka::rethrowAsEnvelope();
    }
    return value;
}
