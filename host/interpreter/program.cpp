/*
 * Prepares the tree of a source for running, once per source. A walk over the tree gives names a
 * slot in their scope, literals a ready array, and functions and anonymous functions a scope of
 * their own, all kept in notes beside the tree. `scopeOf` builds this on the first request and
 * finds it again later. `forgetPrograms` drops what no frame is running.
 */
#include "interpreter/program.h"

#include "interpreter/frame.h"

namespace korvex::interpreter {
namespace {

// The key is a bare address. The program in the entry holds its source, so the address cannot pass
// to another source while the entry stands.
std::unordered_map<const dispatcher::Source*, std::shared_ptr<Program>> programs;

std::size_t slotFor(Scope& scope, std::string_view name) {
    // The next free number is the count of slots so far, so a third new name gets 2. A name seen
    // before keeps its number.
    const auto [entry, isNew] = scope.slotsByName.try_emplace(name, scope.slots.size());
    if (isNew) scope.slots.push_back({.name = name});
    return entry->second;
}

ArrayPtr imaginaryScalar(double value) {
    ArrayPtr scalar(kaCreateDoubleMatrix(1, 1, Complexity::Complex));
    kaWritableElements<double>(scalar.get(), ComplexPart::Imaginary)[0] = value;
    kaFreeImagIfZero(scalar.get());
    return scalar;
}

// Walks from the innermost frame out through the callers, since a program may be waiting for a
// call into another one.
bool isRunning(const Program& program) {
    for (const Frame* frame = Frame::innermost(); frame; frame = frame->caller()) {
        if (&frame->scope().program == &program) return true;
    }
    return false;
}

}  // namespace

dispatcher::Callee& Scope::callee(std::size_t slot) {
    auto& callee = slots[slot].callee;
    if (!callee) {
        // Made on first use and kept for later calls. It lives behind a pointer, so the reference
        // stays good if `slots` grows.
        callee = std::make_unique<dispatcher::Callee>(std::string(slots[slot].name), context);
    }
    return *callee;
}

Program::Program(dispatcher::SourcePtr source, const dispatcher::Context& context)
    : source_(std::move(source)), notes_(source_->tree.nodeCount) {
    annotate(source_->tree.root, openScope(source_->tree.root, context));
}

void Program::clearPersistents() {
    for (Scope& scope : scopes_) scope.persistents.clear();
}

Scope& Program::openScope(const Node& node, const dispatcher::Context& context) {
    scopes_.push_back({.program = *this, .node = node, .context = context});
    // Notes and the walk in progress hold on to scopes while more are added, so `scopes_` must not
    // move its elements as it grows.
    return *((*this)[node].scope = &scopes_.back());
}

void Program::annotateParameters(const Node& names, Scope& scope, bool areInputs) {
    // Numbers the names before anything else in their list, which gives parameters the lowest
    // slots: for `[a, b] = f(x)` they are 0, 1 and 2.
    annotate(names, scope);
    for (const Node& name : names.children) {
        Scope::Slot& slot = scope.slots[(*this)[name].slot];
        slot.isParameter = true;
        // The rest of the inputs is a cell, empty if there are none.
        slot.isInput |= areInputs && name.text != "varargin";
    }
}

void Program::annotate(const Node& node, Scope& scope) {
    Note& note = (*this)[node];
    switch (node.kind) {
        case NodeKind::Name: note.slot = slotFor(scope, node.text); break;
        case NodeKind::Number: note.constant.reset(kaCreateDoubleScalar(node.number)); break;
        case NodeKind::Imaginary: note.constant = imaginaryScalar(node.number); break;
        case NodeKind::Text:
        case NodeKind::Shell: note.constant.reset(kaCreateString(node.text)); break;
        case NodeKind::Colon: note.constant.reset(kaCreateString(":")); break;
        case NodeKind::Lambda: {
            Scope& inner = openScope(node, scope.context);
            annotateParameters(node[0], inner, true);
            annotate(node[1], inner);
            // A name that the handle takes from an input which was not passed has no value in it
            // either.
            for (Scope::Slot& slot : inner.slots) {
                if (slot.isParameter) continue;
                // Must follow the walk of the body, which finds the names used. `slotFor` also
                // adds a missing name to the outer scope, so a nested handle passes its needs
                // outward.
                slot.isInput = scope.slots[slotFor(scope, slot.name)].isInput;
            }
            break;
        }
        case NodeKind::Function: {
            // Starts a context of its own, whereas a lambda keeps the one around it.
            Scope& inner = openScope(node, {source_, &node});
            annotateParameters(node[0], inner, false);
            annotateParameters(node[1], inner, true);
            for (const Node& child : std::span(node.children).subspan(2)) annotate(child, inner);
            break;
        }
        default:
            for (const Node& child : node.children) annotate(child, scope);
    }
}

Scope& scopeOf(const dispatcher::Context& code) {
    auto found = programs.find(code.source.get());
    if (found == programs.end()) {
        auto program = std::make_shared<Program>(code.source, dispatcher::Context{code.source});
        found = programs.emplace(code.source.get(), std::move(program)).first;
    }
    Program& program = *found->second;
    return code.definition ? *program[*code.definition].scope : program.topScope();
}

void forgetPrograms() {
    std::erase_if(programs, [](const auto& entry) {
        // Frames refer to the scopes of a running program, so it must stay.
        if (isRunning(*entry.second)) return false;
        // A persistent variable may hold an anonymous function that holds the program.
        entry.second->clearPersistents();
        return true;
    });
}

}  // namespace korvex::interpreter
