// The analyser: what is wrong with a piece of code, or probably not what its author meant.

#include <algorithm>
#include <set>

#include "korvex/analysis.h"
#include "korvex/kpath.h"

#include "syntax/parser.h"
#include "syntax/source_file.h"
#include "syntax/symbols.h"
#include "syntax/tokenizer.h"

namespace korvex::syntax {
namespace {

using Fix = KLINT_MESS::Fix;

/// Functions that reach variables by their names, out of the analyser's sight.
constexpr std::string_view reflectiveFunctions[] = {"eval", "exist", "save", "who", "whos"};

bool comesBefore(Position a, Position b) {
    return std::pair(a.line, a.column) < std::pair(b.line, b.column);
}

class Analyser {
public:
    explicit Analyser(std::string_view text) : text_(text), tokens_(tokenize(text)) {}

    std::vector<KLINT_MESS> run(std::string_view fileName) && {
        try {
            const Tree tree = parse(text_);
            if (tree.isFunctionFile()) {
                checkFunctionName(tree.root[0], fileName);
                checkVariables(tree);
            }
            checkReach(tree.root);
        } catch (const SyntaxError& error) {
            report(error.position(), "SYNTAX", error.what(), Fix::None);
        }
        std::ranges::stable_sort(findings_, {}, &KLINT_MESS::lines);
        return std::move(findings_);
    }

private:
    void checkFunctionName(const Node& function, std::string_view fileName) {
        const std::string expected = kpChangeFileExtension(kpSeparatePathName(fileName).name, "");
        if (function.text == expected) return;
        report(function.position, "FUNCNAME",
               "The function '" + function.text + "' is called by the name of its file, '" +
                   expected + "'.",
               Fix::Rename);
    }

    void checkVariables(const Tree& tree) {
        const SymbolTable table(tree);
        std::set<const Node*> reflective;
        collectReflective(tree.root, reflective);
        for (const Symbol& symbol : table.symbols()) {
            if (symbol.role != Role::Variable || symbol.timesUsed > 0 || symbol.unavoidable ||
                reflective.contains(symbol.scope)) {
                continue;
            }
            report(symbol.first->position, "UNUSED",
                   "The variable '" + symbol.first->text + "' is set but never used.", Fix::Remove);
        }
    }

    /// Collects the functions that call a reflective one, themselves or in a nested function.
    static bool collectReflective(const Node& node, std::set<const Node*>& functions) {
        bool found =
            node.kind == NodeKind::Name && std::ranges::count(reflectiveFunctions, node.text) != 0;
        for (const Node& child : node.children) found |= collectReflective(child, functions);
        if (found && node.kind == NodeKind::Function) functions.insert(&node);
        return found;
    }

    /// Reports dead code within a node. Returns the statement by which control always leaves it.
    const Node* checkReach(const Node& node) {
        switch (node.kind) {
            case NodeKind::Break:
            case NodeKind::Continue:
            case NodeKind::Return: return &node;
            case NodeKind::File:
            case NodeKind::Block: return checkSequence(node);
            case NodeKind::Branch: return checkReach(node[1]);
            default: break;
        }
        bool allLeave = true;
        for (const Node& child : node.children) {
            // The name of a caught error is no way through a `try`.
            if (child.kind != NodeKind::Name) allLeave &= checkReach(child) != nullptr;
        }
        const bool takesOneChild =
            node.kind == NodeKind::Try ||
            (node.kind == NodeKind::If && node.children.back().kind == NodeKind::Block);
        return takesOneChild && allLeave ? &node : nullptr;
    }

    const Node* checkSequence(const Node& block) {
        const Node* exit = nullptr;
        for (const Node& statement : block.children) {
            if (exit) {
                report(statement.position, "UNREACHABLE", "This statement can never be reached.",
                       Fix::Remove);
                std::ranges::copy(extentAt(exit->position), findings_.back().lines.begin() + 3);
                break;
            }
            exit = checkReach(statement);
        }
        return exit;
    }

    void report(Position position, std::string id, std::string message, Fix fix) {
        findings_.push_back({.id = std::move(id), .message = std::move(message), .fix = fix});
        std::ranges::copy(extentAt(position), findings_.back().lines.begin());
    }

    /// The line and the first and last column of the token at a position.
    std::array<int, 3> extentAt(Position position) const {
        const auto token =
            std::ranges::lower_bound(tokens_, position, comesBefore, &Token::position);
        const int length = token == tokens_.end() ? 1 : static_cast<int>(token->text.size());
        return {position.line, position.column, position.column + std::max(length, 1) - 1};
    }

    std::string_view text_;
    std::vector<Token> tokens_;
    std::vector<KLINT_MESS> findings_;
};

}  // namespace
}  // namespace korvex::syntax

using namespace korvex::syntax;

void KLINT::handle_arguments(std::span<const std::string> arguments) {
    showIds_ = std::ranges::count(arguments, "-id") != 0;
}

std::vector<KLINT_MESS> KLINT::klint_file(std::string_view name) {
    if (const auto source = findSourceFile(name)) return klint_text(source->path, source->text);
    return {{.id = "NOFILE", .message = cannotRead(name)}};
}

std::vector<KLINT_MESS> KLINT::klint_text(std::string_view name, std::string_view text) {
    return Analyser(text).run(name);
}

std::string KLINT::describe(const KLINT_MESS& finding) const {
    const int line = finding.lines[0], first = finding.lines[1], last = finding.lines[2];
    std::string text;
    if (line != 0) {
        text = "L " + std::to_string(line) + " (C " + std::to_string(first);
        if (last != first) text += '-' + std::to_string(last);
        text += "): ";
    }
    if (showIds_) text += finding.id + ": ";
    return text + finding.message + '\n';
}
