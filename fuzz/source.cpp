// K source: tokenized, parsed, analysed and searched for help, but never run. The help goes through
// the host's own help too, which falls back on the entries of the builtins; its first line is a
// topic as well, and its first three bytes a short one, which asks about operators when they hold
// no letter or digit. Its second line, less the marks of a comment, is a keyword for lookfor, which
// searches the file and the entries of the builtins.
#include "korvex/analysis.h"

#include "dispatcher/builtins.h"
#include "syntax/tokenizer.h"
#include "target.h"

namespace korvex::fuzz {
namespace {

void checkTokens(std::string_view source) {
    const char* covered = source.data();
    for (const syntax::Token& token : syntax::tokenize(source)) {
        require(token.text.data() >= covered);
        covered = token.text.data() + token.text.size();
    }
    require(covered <= source.data() + source.size());
}

/// Every number in the tables leads to a row, and every node is reached from its parent.
void checkTables(const KTREE::Tables& tables) {
    const auto isRowOf = [](const auto& table, int row) {
        return row >= 0 && static_cast<std::size_t>(row) <= table.size();
    };
    int row = 0;
    for (const KTREE::NodeRow& node : tables.nodes) {
        ++row;
        require(node.kind > 0 && node.kind < KTREE::errorKind && node.parent < row);
        require(isRowOf(tables.symbols, node.symbol) && isRowOf(tables.strings, node.text));
        int children = 0;
        for (int child = node.firstChild; child != 0; ++children) {
            require(child > row && isRowOf(tables.nodes, child));
            require(tables.nodes[child - 1].parent == row);
            child = tables.nodes[child - 1].nextSibling;
        }
        require(children == node.childCount);
    }
    for (const KTREE::SymbolRow& symbol : tables.symbols) {
        require(symbol.name > 0 && isRowOf(tables.strings, symbol.name));
        require(symbol.scope > 0 && isRowOf(tables.nodes, symbol.scope));
    }
}

/// The builtin as the command window offers it, where the host adds to the library's.
Builtin hostBuiltin(std::string_view name) {
    return Builtin(dispatcher::findBuiltin(name)->select(ClassId::Unknown, 0)->handler);
}

}  // namespace

void fuzzOne(std::string_view input) {
    checkTokens(input);

    KTREE builder;
    builder.lint_option("com");
    const KTREE::Tables tables = builder.klint_text(input);
    checkTables(tables);

    const auto findings = KLINT::klint_text("f.k", input);
    require(tables.nodes.empty() == (!findings.empty() && findings.front().id == "SYNTAX"));

    static const Builtin help("help");
    writeBytes("f.k", input);
    help({textArray("f")});
    help({textArray("f>g")});

    static const Builtin hostHelp = hostBuiltin("help");
    const std::string_view topic = input.substr(0, std::min<std::size_t>(input.find('\n'), 64));
    hostHelp({textArray(topic)});
    hostHelp.call(0, {textArray("f")});
    hostHelp.call(0, {textArray("-hotlink"), textArray("help"), textArray(topic)});
    hostHelp.call(0, {textArray("-hotlink"), textArray(topic), textArray(topic.substr(0, 3))});

    static const Builtin lookfor = hostBuiltin("lookfor");
    const std::string_view rest = input.substr(std::min(topic.size() + 1, input.size()));
    const std::string_view line = rest.substr(0, std::min<std::size_t>(rest.find('\n'), 64));
    const std::string_view keyword =
        line.substr(std::min(line.find_first_not_of("% "), line.size()));
    lookfor.call(0, {textArray(keyword), textArray(input.size() % 2 != 0 ? "-all" : "/all")});
    lookfor.call(0, {textArray(keyword)});
}

}  // namespace korvex::fuzz
