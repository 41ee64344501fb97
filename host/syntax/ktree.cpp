// The parse tree, flattened into tables.

#include <algorithm>
#include <span>
#include <stdexcept>
#include <unordered_map>

#include "korvex/analysis.h"

#include "syntax/parser.h"
#include "syntax/source_file.h"
#include "syntax/symbols.h"

namespace korvex::syntax {
namespace {

using N = NodeKind;
using T = TokenKind;

// clang-format off
constexpr std::string_view kindNames[] = {
    "SCRIPT", "FUNCTIONFILE", "FUNCTION", "SUBFUNCTION", "NESTEDFUNCTION", "OUTPUTS", "INPUTS",
    "BLOCK", "COMMENT",
    "EXPRESSION", "ASSIGN", "MULTIASSIGN", "COMMAND", "SHELL", "IF", "THEN", "ELSEIF",
    "ELSE", "FOR", "WHILE", "TRY", "CATCH", "BREAK", "CONTINUE", "RETURN", "GLOBAL", "PERSISTENT",
    "NUMBER", "IMAGINARY", "TEXT", "VARIABLE", "NAME", "END", "COLON", "GROUP", "RANGE", "MATRIX",
    "CELLS", "ROW", "HANDLE", "LAMBDA",
    "INDEX", "PARENS", "BRACES", "FIELD", "DYNAMICFIELD",
    "UPLUS", "UMINUS", "NOT", "TRANSPOSE",
    "PLUS", "MINUS", "MUL", "DIV", "POW", "DOTMUL", "DOTDIV", "DOTPOW",
    "LT", "LE", "GT", "GE", "EQ", "NE", "AND", "OR", "ANDAND", "OROR",
    "ERR",
};
// clang-format on

/// The number of a kind. A name that is not in the list does not compile.
consteval int kind(std::string_view name) {
    const auto* found = std::ranges::find(kindNames, name);
    if (found == std::end(kindNames)) throw std::logic_error("no such kind of node");
    return static_cast<int>(found - kindNames) + 1;
}
static_assert(kind("ERR") == KTREE::errorKind);

struct KindOfNode {
    NodeKind node;
    int kind;
    TokenKind op = T::Invalid;
};

/// The kinds that do not depend on where a node stands.
constexpr KindOfNode plainKinds[] = {
    {N::Number, kind("NUMBER")},
    {N::Imaginary, kind("IMAGINARY")},
    {N::Text, kind("TEXT")},
    {N::LastIndex, kind("END")},
    {N::Colon, kind("COLON")},
    {N::Group, kind("GROUP")},
    {N::Range, kind("RANGE")},
    {N::Matrix, kind("MATRIX")},
    {N::Cells, kind("CELLS")},
    {N::Row, kind("ROW")},
    {N::Handle, kind("HANDLE")},
    {N::Lambda, kind("LAMBDA")},
    {N::Index, kind("INDEX")},
    {N::Parens, kind("PARENS")},
    {N::Braces, kind("BRACES")},
    {N::Field, kind("FIELD")},
    {N::DynamicField, kind("DYNAMICFIELD")},
    {N::Expression, kind("EXPRESSION")},
    {N::Assignment, kind("ASSIGN")},
    {N::MultipleAssignment, kind("MULTIASSIGN")},
    {N::Command, kind("COMMAND")},
    {N::Shell, kind("SHELL")},
    {N::If, kind("IF")},
    {N::For, kind("FOR")},
    {N::While, kind("WHILE")},
    {N::Try, kind("TRY")},
    {N::Break, kind("BREAK")},
    {N::Continue, kind("CONTINUE")},
    {N::Return, kind("RETURN")},
    {N::Global, kind("GLOBAL")},
    {N::Persistent, kind("PERSISTENT")},
    {N::Unary, kind("UPLUS"), T::Plus},
    {N::Unary, kind("UMINUS"), T::Minus},
    {N::Unary, kind("NOT"), T::Not},
    {N::Unary, kind("TRANSPOSE"), T::Transpose},
    {N::Binary, kind("PLUS"), T::Plus},
    {N::Binary, kind("MINUS"), T::Minus},
    {N::Binary, kind("MUL"), T::Star},
    {N::Binary, kind("DIV"), T::Slash},
    {N::Binary, kind("POW"), T::Caret},
    {N::Binary, kind("DOTMUL"), T::DotStar},
    {N::Binary, kind("DOTDIV"), T::DotSlash},
    {N::Binary, kind("DOTPOW"), T::DotCaret},
    {N::Binary, kind("LT"), T::Less},
    {N::Binary, kind("LE"), T::LessEqual},
    {N::Binary, kind("GT"), T::Greater},
    {N::Binary, kind("GE"), T::GreaterEqual},
    {N::Binary, kind("EQ"), T::Equal},
    {N::Binary, kind("NE"), T::NotEqual},
    {N::Binary, kind("AND"), T::And},
    {N::Binary, kind("OR"), T::Or},
    {N::Binary, kind("ANDAND"), T::AndAnd},
    {N::Binary, kind("OROR"), T::OrOr},
};

class TableBuilder {
public:
    explicit TableBuilder(const Tree& tree) : tree_(tree), symbols_(tree), rowOf_(tree.nodeCount) {}

    KTREE::Tables build(bool withComments) && {
        addNode(tree_.root, tree_.isFunctionFile() ? kind("FUNCTIONFILE") : kind("SCRIPT"), 0);
        if (withComments) {
            for (const Comment& comment : tree_.comments) {
                const int row = addRow(kind("COMMENT"), 1, comment.position);
                tables_.nodes[row - 1].text = stringRow(comment.text);
            }
        }
        for (const Symbol& symbol : symbols_.symbols()) {
            tables_.symbols.push_back({stringRow(symbol.first->text), rowOf_[symbol.scope->id],
                                       static_cast<int>(symbol.role), symbol.timesSet,
                                       symbol.timesUsed});
        }
        return std::move(tables_);
    }

private:
    void addNode(const Node& node, int nodeKind, int parentRow) {
        if (node.kind == N::Chain) return addChain(node, parentRow);
        addChildren(node, addEntry(node, nodeKind, parentRow));
    }

    /// A chain shows as the operations that it stands for, each holding the one before it.
    void addChain(const Node& chain, int parentRow) {
        const auto steps = std::span(chain.children).subspan(1);
        std::vector<int> rows(steps.size());
        for (std::size_t i = steps.size(); i-- > 0; parentRow = rows[i]) {
            rows[i] = addEntry(steps[i], kindOfChild(chain, i + 1), parentRow);
        }
        rowOf_[chain.id] = rows.back();
        addNode(chain[0], kindOfChild(chain, 0), rows[0]);
        for (std::size_t i = 0; i < steps.size(); ++i) addChildren(steps[i], rows[i]);
    }

    int addEntry(const Node& node, int nodeKind, int parentRow) {
        const int row = rowOf_[node.id] = addRow(nodeKind, parentRow, node.position);
        KTREE::NodeRow& entry = tables_.nodes.back();
        entry.symbol = symbols_.numberOf(node);
        entry.silent = node.silent;
        if (!node.text.empty() || node.kind == N::Text) entry.text = stringRow(node.text);
        return row;
    }

    void addChildren(const Node& node, int row) {
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            addNode(node[i], kindOfChild(node, i), row);
        }
    }

    /// Appends a row as the last child of its parent.
    int addRow(int nodeKind, int parentRow, Position position) {
        auto& nodes = tables_.nodes;
        nodes.push_back({.kind = nodeKind,
                         .parent = parentRow,
                         .line = position.line,
                         .column = position.column});
        lastChild_.push_back(0);
        const int row = static_cast<int>(nodes.size());
        if (parentRow != 0) {
            int& last = lastChild_[parentRow - 1];
            (last == 0 ? nodes[parentRow - 1].firstChild : nodes[last - 1].nextSibling) = row;
            last = row;
            ++nodes[parentRow - 1].childCount;
        }
        return row;
    }

    int kindOfChild(const Node& parent, std::size_t index) const {
        const Node& node = parent[index];
        switch (node.kind) {
            case N::Name: return isVariable(node) ? kind("VARIABLE") : kind("NAME");
            case N::Branch: return index == 0 ? kind("THEN") : kind("ELSEIF");
            case N::Block:
                if (parent.kind == N::If) return kind("ELSE");
                return parent.kind == N::Try && index == 1 ? kind("CATCH") : kind("BLOCK");
            case N::Names:
                return parent.kind == N::Function && index == 0 ? kind("OUTPUTS") : kind("INPUTS");
            case N::Function:
                if (parent.kind == N::Function) return kind("NESTEDFUNCTION");
                return index == 0 ? kind("FUNCTION") : kind("SUBFUNCTION");
            default: break;
        }
        for (const KindOfNode& plain : plainKinds) {
            if (plain.node == node.kind && plain.op == node.op) return plain.kind;
        }
        return KTREE::errorKind;
    }

    bool isVariable(const Node& name) const {
        return symbols_.symbols()[symbols_.numberOf(name) - 1].role != Role::Function;
    }

    int stringRow(const std::string& text) {
        const int next = static_cast<int>(tables_.strings.size()) + 1;
        const auto [place, isNew] = stringRows_.try_emplace(text, next);
        if (isNew) tables_.strings.push_back(text);
        return place->second;
    }

    const Tree& tree_;
    const SymbolTable symbols_;
    KTREE::Tables tables_;
    std::vector<int> rowOf_;      ///< By node identifier.
    std::vector<int> lastChild_;  ///< By row.
    std::unordered_map<std::string_view, int> stringRows_;
};

KTREE::Tables failure(std::string message) {
    KTREE::Tables tables;
    tables.message = std::move(message);
    return tables;
}

}  // namespace
}  // namespace korvex::syntax

using namespace korvex::syntax;

std::span<const std::string_view> KTREE::nodenames() {
    return kindNames;
}

std::string_view KTREE::version() {
    return "K parse tables, layout 1";
}

void KTREE::lint_option(std::string_view option) {
    if (option == "com") withComments_ = true;
}

KTREE::Tables KTREE::klint_file(std::string_view name) const {
    const auto source = findSourceFile(name);
    return source ? klint_text(source->text) : failure(cannotRead(name));
}

KTREE::Tables KTREE::klint_text(std::string_view text) const {
    try {
        const Tree tree = parse(text);
        return TableBuilder(tree).build(withComments_);
    } catch (const SyntaxError& error) {
        const auto [line, column] = error.position();
        return failure("L " + std::to_string(line) + " (C " + std::to_string(column) +
                       "): " + error.what());
    }
}
