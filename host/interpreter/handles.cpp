/*
 * Implements both kinds of function handle and the ways to make, compare, take apart and call
 * them. A named handle keeps a callee tied to the place where it was made. An anonymous one keeps
 * its program and the values it captured, and evaluates its body in a fresh workspace for each
 * call. `partsOf` and `assembleHandle` turn a handle into parts and back, and `inRepeatedCall`
 * goes straight to the builtin where a named handle is known to mean one.
 */
#include "interpreter/handles.h"

#include <array>

#include "interpreter/calls.h"
#include "interpreter/evaluator.h"
#include "ka/gateway.h"

namespace korvex::interpreter {
namespace {

ArrayPtr description(const std::string& function, const char* type, const std::string& file) {
    ArrayPtr record(kaCreateStructMatrix(1, 1, {}));
    kaSetField(record.get(), 0, "function", kaCreateString(function));
    kaSetField(record.get(), 0, "type", kaCreateString(type));
    kaSetField(record.get(), 0, "file", kaCreateString(file));
    return record;
}

class NamedHandle final : public kaFunctionHandle {
public:
    NamedHandle(std::string_view name, const dispatcher::Context& context, RunId home)
        : callee_(std::string(name), context), home_(home) {
        callee_.pinFile();
    }

    void invoke(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) const override {
        callByName(callee_, home_, {prhs, static_cast<std::size_t>(nrhs)}, {nlhs, plhs});
    }

    /// Null unless the name is known to mean a builtin for such a call.
    const dispatcher::Function* knownBuiltin(Inputs inputs, int nlhs) const {
        return callee_.knownBuiltin(inputs, nlhs);
    }

    std::string text() const override { return callee_.name(); }
    kaArray* describe() const override { return description(text(), type(), file()).release(); }

    HandleParts parts() const {
        return {text(), callee_.context(), ArrayPtr(kaCreateStructMatrix(1, 1, {}))};
    }

    std::string file() const {
        // A name that finds no function for a call without inputs has an empty path, so two such
        // handles are equal when their names match.
        const auto& function = callee_.select({}, 0);
        return function ? function->path : "";
    }

private:
    const char* type() const {
        const auto& function = callee_.select({}, 0);
        switch (function ? function->kind : FunctionKind::File) {
            case FunctionKind::Nested: return "nested";
            case FunctionKind::Subfunction: return "subfunction";
            case FunctionKind::Private: return "private";
            default: return "simple";
        }
    }

    mutable dispatcher::Callee callee_;
    RunId home_;
};

class AnonymousHandle final : public kaFunctionHandle {
public:
    AnonymousHandle(const Frame& frame, Scope& scope)
        : program_(scope.program.shared_from_this()), scope_(scope) {
        // Slots are numbered per scope, so variables are matched by name. For `@(x) x + a` with
        // `a` at 3, `x` is skipped as a parameter and 3 is stored under the slot that `a` has in
        // the lambda. A variable without a value is not captured. `at` throws on a name that the
        // enclosing scope lacks, so that scope must have a slot for each one.
        for (std::size_t slot = 0; slot < scope.slots.size(); ++slot) {
            if (scope.slots[slot].isParameter) continue;
            const std::size_t outer = frame.scope().slotsByName.at(scope.slots[slot].name);
            if (const kaArray* value = frame.binding(outer).variable().get()) {
                captures_.push_back({slot, Value::share(value)});
            }
        }
    }

    void invoke(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) const override {
        utLongjmpIfInterruptPending();
        // Declared before the frame, which binds to its variables and must end first.
        inWorkspace workspace(
            {.scope = &scope_, .home = home_, .inputCount = nrhs, .outputCount = nlhs});
        Frame frame(scope_, workspace);
        for (const Capture& capture : captures_) {
            frame.binding(capture.slot).variable().set(Value::share(capture.value));
        }
        // Inputs cannot overwrite captures, as the constructor skipped the parameters' slots.
        bindInputs(frame, scope_.node[0], {prhs, static_cast<std::size_t>(nrhs)});
        Values values;
        Evaluator(frame).evaluateList(scope_.node[1], nlhs, values);
        deliver(std::move(values), {nlhs, plhs});
    }

    std::string text() const override { return scope_.node.text; }

    HandleParts parts() const {
        ArrayPtr variables(kaCreateStructMatrix(1, 1, {}));
        for (const Capture& capture : captures_) {
            kaSetField(variables.get(), 0, scope_.slots[capture.slot].name,
                       kaCreateSharedDataCopy(capture.value));
        }
        return {text(), scope_.context, std::move(variables)};
    }

    kaArray* describe() const override {
        const dispatcher::SourcePtr& source = scope_.context.source;
        ArrayPtr record = description(text(), "anonymous", source ? source->path : "");
        kaSetField(record.get(), 0, "workspace", parts().captures.release());
        return record.release();
    }

private:
    struct Capture {
        std::size_t slot;
        ArrayPtr value;
    };

    // Keeps the program alive as long as the handle, since `scope_` refers into it.
    std::shared_ptr<Program> program_;
    Scope& scope_;
    // Read while the handle is made, so later calls use the home of that moment, whoever makes
    // them.
    RunId home_ = currentHome();
    std::vector<Capture> captures_;
};

/// The function captures its values from `workspace`.
ArrayPtr parseAnonymous(std::string_view text, const dispatcher::Context& context,
                        inWorkspace& workspace) {
    const auto program = std::make_shared<Program>(dispatcher::parseCode(text), context);
    const Node& code = program->topScope().node;
    // The count is tested first, since `code[0]` needs a child. `@(x) x` passes, while `5` is an
    // expression but no lambda.
    if (code.children.size() != 1 || code[0].kind != NodeKind::Expression ||
        code[0][0].kind != NodeKind::Lambda) {
        kaSimpleErrMsgIdAndTxt("KORVEX:notAnExpression", "The text is not one anonymous function.");
    }
    // Lets the capture find the variables of `workspace` by name. The frame may end with this
    // function, as the handle holds its own share of the program.
    const Frame frame(program->topScope(), workspace);
    return createAnonymousHandle(frame, code[0][0]);
}

/// `inRepeatedCall::callEach` for a handle that names a function. Its calls are made as
/// `callBuiltin` makes them, but in one frame for all: each call is to leave in it no more than its
/// output, and whatever else it leaves is freed at once.
inRepeatedCall::Stop callEachBuiltin(const NamedHandle& named,
                                     std::span<const kaArray* const> elements, std::size_t first,
                                     int nlhs, kaArray* output, kaArray*& result) {
    // In the returned stop, false means that the element at the index, if there is one, has not
    // been called yet; true means that it has, with its answer in `result` and not in `output`.
    const ka::ElementStore store(output);
    // What the handle calls for an argument of each class, found as it is first needed. A call
    // that changes the search path may change that.
    std::array<const dispatcher::Function*, static_cast<std::size_t>(ClassId::Object) + 1>
        builtins{};
    std::uint64_t generation = kpGeneration();
    ka::Temporaries frame;
    const kaArray* const empty = kaEmptyDouble();

    // Elements lie anywhere on the heap, and a call is too long for the processor to look past.
    constexpr std::size_t lookAhead = 8;
    for (std::size_t index = first; index < elements.size(); ++index) {
        utLongjmpIfInterruptPending();
        const kaArray* argument = elements[index] ? elements[index] : empty;
        // Its class is all that most builtins look at.
        const kaArray* ahead = elements[std::min(index + lookAhead, elements.size() - 1)];
        __builtin_prefetch(&(ahead ? ahead : empty)->id);
        if (const std::uint64_t now = kpGeneration(); now != generation) {
            builtins.fill(nullptr);
            generation = now;
        }
        // A reference, so that the lookup below fills the table. A class without a known builtin
        // ends the loop before this element is called.
        const dispatcher::Function*& builtin = builtins[static_cast<std::size_t>(argument->id)];
        if (!builtin) builtin = named.knownBuiltin({&argument, 1}, nlhs);
        if (!builtin) return {index, false};

        // Cleared so that a handler that sets nothing is not credited with the previous element's
        // array.
        result = nullptr;
        builtin->handler(nlhs, &result, 1, &argument);
        kaArray* const answer = result;
        // When no output is asked for, a missing answer is no error; the loop then stops below
        // with a null `result`.
        if (nlhs > 0 && !answer) failUnsetOutput(*builtin, 0);
        frame.keepOnly(answer);
        if (!answer || !store.trySet(index, answer)) {
            // The store did not take the answer, so it must outlive the frame for the caller to
            // use it.
            if (answer) frame.handOut(*answer);
            return {index, true};
        }
        kaDestroyArray(answer);
    }
    return {elements.size(), false};
}

}  // namespace

kaArray* createNamedHandle(std::string_view name) {
    return kaCreateFunctionHandle(
        std::make_shared<NamedHandle>(name, currentContext(), currentHome()));
}

ArrayPtr createAnonymousHandle(const Frame& frame, const Node& lambda) {
    Scope& scope = *frame.scope().program[lambda].scope;
    return ArrayPtr(kaCreateFunctionHandle(std::make_shared<AnonymousHandle>(frame, scope)));
}

bool areEqualHandles(const kaArray* a, const kaArray* b) {
    const kaFunctionHandle* left = &kaGetFunctionHandle(a);
    const kaFunctionHandle* right = &kaGetFunctionHandle(b);
    const auto* first = dynamic_cast<const NamedHandle*>(left);
    const auto* second = dynamic_cast<const NamedHandle*>(right);
    // Unless both name functions, only the shared record counts: two anonymous functions made
    // separately from the same text differ.
    if (!first || !second) return left == right;
    return first->text() == second->text() && first->file() == second->file();
}

HandleParts partsOf(const kaArray* handle) {
    const kaFunctionHandle& record = kaGetFunctionHandle(handle);
    if (const auto* named = dynamic_cast<const NamedHandle*>(&record)) return named->parts();
    return dynamic_cast<const AnonymousHandle&>(record).parts();
}

ArrayPtr assembleHandle(const HandleParts& parts) {
    // A named handle's text is the bare name, so the first character tells the kinds apart. The
    // parts carry no home, so a default `RunId` stands in for it.
    if (!parts.text.starts_with('@')) {
        return ArrayPtr(kaCreateFunctionHandle(
            std::make_shared<NamedHandle>(parts.text, parts.context, RunId{})));
    }
    // The captures become variables before the text is parsed, because the new handle collects its
    // values by name from this workspace.
    inWorkspace captured(VariableKind::Local);
    for (const std::string& name : kaGetFieldNames(parts.captures)) {
        inAssignInWS(captured, name, kaOrEmpty(kaGetField(parts.captures, 0, name)));
    }
    return parseAnonymous(parts.text, parts.context, captured);
}

}  // namespace korvex::interpreter

// The cast is made once, so a call only has to test for null, which means that the handle names no
// function. The pointer leads into the handle's record, which must outlive this object.
inRepeatedCall::inRepeatedCall(const kaArray* handle)
    : handle_(handle),
      named_(dynamic_cast<const korvex::interpreter::NamedHandle*>(&kaGetFunctionHandle(handle))) {}

void inRepeatedCall::operator()(int nlhs, kaArray* plhs[],
                                std::span<const kaArray*> arguments) const {
    using namespace korvex::interpreter;
    if (const auto* named = static_cast<const NamedHandle*>(named_)) {
        // Looked up for each call, as the answer can depend on the arguments. Without a known
        // builtin the handle is invoked in the general way.
        if (const auto* builtin = named->knownBuiltin(arguments, nlhs)) {
            return callBuiltin(*builtin, arguments, {nlhs, plhs});
        }
    }
    kaInvokeFunctionHandle(handle_, nlhs, plhs, static_cast<int>(arguments.size()),
                           arguments.data());
}

inRepeatedCall::Stop inRepeatedCall::callEach(std::span<const kaArray* const> elements,
                                              std::size_t first, int nlhs, kaArray* output,
                                              kaArray*& result) const {
    using namespace korvex::interpreter;
    const auto* named = static_cast<const NamedHandle*>(named_);
    // Nothing has been called yet, so the caller has to go on from `first` by other means.
    if (!named) return {first, false};
    // Every call starts from the same depth.
    checkStackRoom();
    try {
        return callEachBuiltin(*named, elements, first, nlhs, output, result);
    } catch (...) {
        // Cleared before the error goes on, so that the caller is not left with an array from the
        // failed call.
        result = nullptr;
        korvex::ka::rethrowAsEnvelope();
    }
}

kaArray* inAnonymousFunction(std::string_view text) {
    using namespace korvex::interpreter;
    try {
        return parseAnonymous(text, currentContext(), inGetCurrentWS()).release();
    } catch (...) {
        korvex::ka::rethrowAsEnvelope();
    }
}
