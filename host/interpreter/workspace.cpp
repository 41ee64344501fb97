/*
 * Looks names up in the workspaces of the command line, the globals and the running functions, and
 * serves the calls that read, set or clear variables by name. A lookup yields a Binding, which
 * points at its own variable or at a shared one, so a global can be seen from several workspaces.
 * find leaves the workspace as it is, whereas bind adds an unknown name.
 */
#include "interpreter/workspace.h"

#include <algorithm>

#include "interpreter/frame.h"

using namespace korvex::interpreter;

namespace {

inWorkspace commandLine(VariableKind::Local);
inWorkspace globals(VariableKind::Global);

int nestingLevel(const inWorkspace& workspace) {
    if (&workspace == &globals) return 0;
    return workspace.call().parent ? nestingLevel(*workspace.call().parent) + 1 : 1;
}

Binding& bindChecked(inWorkspace& workspace, std::string_view name) {
    if (!inIsValidName(name)) {
        kaErrMsgIdAndTxt("KORVEX:badVariableName", "'%s' is not a valid variable name.",
                         std::string(name).c_str());
    }
    return workspace.bind(name);
}

}  // namespace

namespace korvex::interpreter {

void Binding::linkTo(Variable& shared) {
    // The value is shared before own_ gives it up. With x = 5, a global without a value becomes 5,
    // while one that holds 7 keeps it and the 5 is dropped.
    if (!shared.get()) shared.set(Value::share(kaOrEmpty(variable_->get())));
    own_.set(nullptr);
    variable_ = &shared;
}

// A linked name just lets go of the shared variable, which keeps its value.
void Binding::clear() {
    own_.set(nullptr);
    variable_ = &own_;
}

inWorkspace& baseWorkspace() {
    return commandLine;
}

void clearGlobal(std::string_view name) {
    Binding* global = globals.find(name);
    if (!global) return;
    const auto unlink = [&](const inWorkspace& workspace) {
        Binding* view = workspace.find(name);
        // Comparing the variables spares a local one of the same name.
        if (view && &view->variable() == &global->variable()) view->clear();
    };
    for (const Frame* frame = Frame::innermost(); frame; frame = frame->caller()) {
        unlink(frame->workspace());
    }
    unlink(commandLine);
    global->clear();
}

}  // namespace korvex::interpreter

bool inWorkspace::isOfFunction() const {
    return call_.scope && call_.scope->node.kind == NodeKind::Function;
}

// A parameter hides a variable of the same name in the function around. Other names are looked up
// there first, so that a nested function shares them; its own slots come next and added names
// last.
Binding* inWorkspace::find(std::string_view name) const {
    Binding* own = nullptr;
    if (call_.scope) {
        const auto slot = call_.scope->slotsByName.find(name);
        if (slot != call_.scope->slotsByName.end()) {
            own = &slots_[slot->second];
            if (call_.scope->slots[slot->second].isParameter) return own;
        }
    }
    if (Binding* shared = call_.parent ? call_.parent->find(name) : nullptr) return shared;
    if (own) return own;
    const auto added = added_.find(name);
    return added == added_.end() ? nullptr : &added->second;
}

Binding& inWorkspace::bind(std::string_view name) {
    if (Binding* known = find(name)) return *known;
    // Nodes of a std::map do not move, so a variable that others link to keeps its address as
    // names are added.
    Binding& binding = added_[std::string(name)];
    binding.variable().setKind(kind_);
    return binding;
}

void inWorkspace::forEach(const std::function<void(std::string_view, Binding&)>& visit) const {
    for (std::size_t i = 0; i < slots_.size(); ++i) visit(call_.scope->slots[i].name, slots_[i]);
    for (auto& [name, binding] : added_) visit(name, binding);
}

inWorkspace& inGetCurrentWS() {
    return Frame::innermost() ? Frame::innermost()->workspace() : commandLine;
}

inWorkspace& inGetCallersWorkSpace() {
    for (const Frame* frame = Frame::innermost(); frame; frame = frame->caller()) {
        // Compares workspaces rather than frames, so frames that share the current one are passed
        // over.
        if (&frame->workspace() != &inGetCurrentWS()) return frame->workspace();
    }
    return commandLine;
}

inWorkspace& inGetGlobalWS() {
    return globals;
}

const kaArray* inFindArrayInWS(const inWorkspace& workspace, std::string_view name) {
    const Binding* binding = workspace.find(name);
    return binding ? binding->variable().get() : nullptr;
}

std::vector<inVariable> inGetSeqVarPtrs(const inWorkspace& workspace) {
    std::vector<inVariable> variables;
    for (const inWorkspace* owner = &workspace; owner; owner = owner->call().parent) {
        const auto first = std::ssize(variables);
        const std::string function =
            owner->isOfFunction() ? owner->call().scope->context.name() : "";
        owner->forEach([&](std::string_view name, const Binding& binding) {
            const kaArray* value = binding.variable().get();
            // Skips a binding that the name does not lead to from here, such as an outer variable
            // hidden by a parameter, so no name is listed twice.
            if (!value || workspace.find(name) != &binding) return;
            variables.push_back({std::string(name), value, function, nestingLevel(*owner)});
        });
        // Sorts this owner's part alone, which keeps inner functions ahead of outer ones.
        std::ranges::sort(variables.begin() + first, variables.end(), {}, &inVariable::name);
    }
    return variables;
}

void inAssignInWS(inWorkspace& workspace, std::string_view name, const kaArray* value) {
    bindChecked(workspace, name).variable().set(Value::share(value));
}

void inPutArrayInGlobalWS(std::string_view name) {
    // The left side runs before the argument is evaluated, so an invalid name fails before it is
    // added to the globals.
    bindChecked(inGetCurrentWS(), name).linkTo(globals.bind(name).variable());
}

void inClearArrayInCurrentWS(std::string_view name) {
    if (Binding* binding = inGetCurrentWS().find(name)) binding->clear();
}

bool inIsKeyword(std::string_view name) {
    return korvex::syntax::isKeyword(name);
}

bool inIsValidName(std::string_view name) {
    return korvex::syntax::isName(name);
}
