/*
 * Resolves names to symbols, scope by scope. In each body a first walk records the names that are
 * set, and a second ties the remaining ones by looking outward through the enclosing scopes,
 * settling on a function when nothing is found. Symbols live in one vector, and numbers_ maps a
 * node's id to a place in it, with 0 for a node not tied yet.
 */
#include "syntax/symbols.h"

namespace korvex::syntax {

SymbolTable::SymbolTable(const Tree& tree) : numbers_(tree.nodeCount), file_{&tree.root, nullptr} {
    if (!tree.isFunctionFile()) {
        readBody(tree.root, file_);
        return;
    }
    for (const Node& function : tree.root.children) readFunction(function, file_);
}

void SymbolTable::readFunction(const Node& function, Scope& outer) {
    Scope scope{&function, &outer};
    // Outputs come first, so in `function x = f(x)` the name stays an Output: declaring it again
    // finds the symbol and leaves its role.
    declareAll(function[0], scope, Role::Output);
    declareAll(function[1], scope, Role::Input);
    readBody(function[2], scope);
    // Nested functions wait until the outer body is read, so that its variables can be found from
    // inside them.
    for (const Node& child : function.children) {
        if (child.kind == NodeKind::Function) readFunction(child, scope);
    }
}

/// Two passes, because in a loop a variable may be used above the line that sets it.
void SymbolTable::readBody(const Node& body, Scope& scope) {
    declareVariables(body, scope);
    noteUses(body, scope);
}

void SymbolTable::declareVariables(const Node& node, Scope& scope) {
    switch (node.kind) {
        case NodeKind::Global: return declareAll(node, scope, Role::Global);
        case NodeKind::Persistent: return declareAll(node, scope, Role::Persistent);
        case NodeKind::Assignment:
        case NodeKind::MultipleAssignment:
            // The last child is the value. In `[a, b, c] = f()` there are 3 targets, of which `a`
            // and `b` are unavoidable and `c` is not.
            for (std::size_t i = 0, targets = node.children.size() - 1; i < targets; ++i) {
                noteSet(node[i], scope, i + 1 < targets);
            }
            return;
        case NodeKind::For: noteSet(node[0], scope, true); break;
        case NodeKind::Try:
            if (node.children.size() > 2) noteSet(node[2], scope, false);
            break;
        default: break;
    }
    for (const Node& child : node.children) declareVariables(child, scope);
}

void SymbolTable::noteSet(const Node& target, Scope& scope, bool unavoidable) {
    const Node& name = target.kind == NodeKind::Index ? target[0] : target;
    Symbol* symbol = find(name, scope);
    // A name that an earlier function used as a function can still be a variable here; the new
    // symbol hides the other within this scope.
    if (!symbol || symbol->role == Role::Function) symbol = &declare(name, scope, Role::Variable);
    ++symbol->timesSet;
    symbol->unavoidable |= unavoidable;
}

void SymbolTable::noteUses(const Node& node, Scope& scope) {
    if (node.kind == NodeKind::Lambda) {
        Scope inner{&node, &scope};
        declareAll(node[0], inner, Role::Input);
        noteUses(node[1], inner);
    } else if (node.kind != NodeKind::Name) {
        for (const Node& child : node.children) noteUses(child, scope);
    } else if (numberOf(node) == 0) {  // The first pass has tied the names that are set.
        Symbol* symbol = find(node, scope);
        // Declared in the file's scope wherever it is used, so that uses in different functions
        // add up in one symbol.
        ++(symbol ? *symbol : declare(node, file_, Role::Function)).timesUsed;
    }
}

void SymbolTable::declareAll(const Node& names, Scope& scope, Role role) {
    for (const Node& name : names.children) {
        Symbol& symbol = declare(name, scope, role);
        if (symbol.role == Role::Variable) symbol.role = role;
    }
}

Symbol& SymbolTable::declare(const Node& name, Scope& scope, Role role) {
    const int next = static_cast<int>(symbols_.size()) + 1;
    // With 2 symbols `next` is 3: a new name gets 3 and a symbol, a known one keeps its lower
    // number. The push may move the vector, so references returned earlier do not outlast it.
    const int number = scope.numbers.try_emplace(name.text, next).first->second;
    if (number == next) symbols_.push_back({.first = &name, .scope = scope.node, .role = role});
    numbers_[name.id] = number;
    return symbols_[number - 1];
}

Symbol* SymbolTable::find(const Node& name, const Scope& scope) {
    for (const Scope* place = &scope; place; place = place->outer) {
        if (const auto found = place->numbers.find(name.text); found != place->numbers.end()) {
            numbers_[name.id] = found->second;
            return &symbols_[found->second - 1];
        }
    }
    return nullptr;
}

}  // namespace korvex::syntax
