/// Tools that read K code without running it, on the interpreter's own tokenizer and parser.
/// Faulty code is never an error here: it is what they report. See docs/code-analysis.md.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// The tokenizer, fed one line after another.
class KTOK {
public:
    /// The kinds of token that add nothing to a statement. All others are numbered from 11 to 99.
    static constexpr std::uint8_t lineEnd = 100;
    static constexpr std::uint8_t comment = 105;
    static constexpr std::uint8_t continuation = 108;

    struct Line {
        std::vector<std::uint8_t> kinds;
        bool faulty = false;  ///< It holds an unclosed text or a character that K has no use for.
    };

    KTOK();
    ~KTOK();

    Line lex_line(std::string_view text);

    /// Whether the next line continues the statement of the last one.
    bool is_contin() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// One finding of the analyser.
struct KLINT_MESS {
    /// The edit that would settle it.
    enum class Fix { None, Rename, Remove };

    /// Line, first and last column of the finding, then of its cause; zeros where there is none.
    std::array<int, 6> lines{};
    std::string id;
    std::string message;
    Fix fix = Fix::None;
};

/// The analyser. Findings come in the order of their places.
class KLINT {
public:
    /// Takes note of the options among the arguments: `-id`. It ignores all others.
    void handle_arguments(std::span<const std::string> arguments);

    /// Checks a file, which is looked for on the search path, with and without `.k`.
    static std::vector<KLINT_MESS> klint_file(std::string_view name);

    /// Checks code as if the file `name` held it.
    static std::vector<KLINT_MESS> klint_text(std::string_view name, std::string_view text);

    /// A finding as one line of text, with its line end.
    std::string describe(const KLINT_MESS& finding) const;

private:
    bool showIds_ = false;
};

/// The parse tree as tables. Rows refer to each other by numbers that count from 1; 0 is none.
class KTREE {
public:
    struct NodeRow {
        int kind = 0, firstChild = 0, nextSibling = 0, parent = 0, line = 0, column = 0;
        int symbol = 0, text = 0, childCount = 0, silent = 0;
    };

    struct SymbolRow {
        int name = 0, scope = 0, role = 0, timesSet = 0, timesUsed = 0;
    };

    struct Tables {
        std::vector<NodeRow> nodes;
        std::vector<SymbolRow> symbols;
        std::vector<std::string> strings;
        std::string message;  ///< Why there are no tables; empty if there are.
    };

    /// The kind of the one node that stands for code that could not be read.
    static constexpr int errorKind = 69;

    /// The names of the kinds of node; the first is that of kind 1.
    static std::span<const std::string_view> nodenames();

    /// Names the layout of the tables.
    static std::string_view version();

    /// Takes note of an option: `com` adds the comments to the tree. It ignores all others.
    void lint_option(std::string_view option);

    /// Reads a file, found as by KLINT.
    Tables klint_file(std::string_view name) const;
    Tables klint_text(std::string_view text) const;

private:
    bool withComments_ = false;
};
