// The names of a parsed file, and what each one is.
#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

#include "syntax/tree.h"

namespace korvex::syntax {

/// What a name is within its scope. The numbers appear in the tables of KTREE.
enum class Role { Variable = 1, Input, Output, Global, Persistent, Function };

struct Symbol {
    const Node* first = nullptr;  ///< The Name that introduces it.
    const Node* scope = nullptr;  ///< A Function, a Lambda or the File.
    Role role = Role::Variable;
    int timesSet = 0;
    int timesUsed = 0;
    /// It counts a loop or holds the place of an output, which code cannot do without a name.
    bool unavoidable = false;
};

/// Ties every Name of a tree to a symbol. A name that no code in sight sets is taken for a
/// function.
class SymbolTable {
public:
    /// The table points into `tree`.
    explicit SymbolTable(const Tree& tree);

    const std::vector<Symbol>& symbols() const { return symbols_; }

    /// The place in `symbols()` of a Name's symbol, counted from 1; 0 for any other node.
    int numberOf(const Node& node) const { return numbers_[node.id]; }

private:
    struct Scope {
        const Node* node;
        Scope* outer;
        std::unordered_map<std::string_view, int> numbers{};
    };

    void readFunction(const Node& function, Scope& outer);
    void readBody(const Node& body, Scope& scope);
    void declareVariables(const Node& node, Scope& scope);
    void noteSet(const Node& target, Scope& scope, bool unavoidable);
    void noteUses(const Node& node, Scope& scope);
    void declareAll(const Node& names, Scope& scope, Role role);
    Symbol& declare(const Node& name, Scope& scope, Role role);
    Symbol* find(const Node& name, const Scope& scope);

    std::vector<Symbol> symbols_;
    std::vector<int> numbers_;
    Scope file_;
};

}  // namespace korvex::syntax
