// The host's pattern engine. docs/patterns.md describes the dialect.
//
// Positions count UTF-16 units from 0. A match is never empty. A pattern that does not compile
// raises "KORVEX:REGEXP:badPattern", and one that takes too long "KORVEX:REGEXP:matchLimit".
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/ut.h"

struct RE_Flags {
    bool ignoreCase = false;
    bool dotAll = true;        ///< `.` also matches a line feed.
    bool lineAnchors = false;  ///< `^` and `$` match at every line.
    bool freeSpacing = false;  ///< White space and `#` comments in the pattern are ignored.
    bool evaluation = true;    ///< Dynamic forms run, given a context that allows it.
};

/// Text that the engine builds, on the host heap.
using RE_Text = std::basic_string<char16_t, std::char_traits<char16_t>, utAllocator<char16_t>>;

// ---- Dynamic forms ------------------------------------------------------------------------------

/// A piece of code, a name or a text value.
using RE_Evaluation_IO = std::u16string;
using RE_Evaluation_Inputs = std::vector<RE_Evaluation_IO>;

/// Runs the code in patterns and replacements, and hears the parser's warnings. Each dynamic form
/// gets a clone of its own. To stop the engine, an evaluation makes an interrupt pending or throws.
class RE_Context {
public:
    virtual ~RE_Context() = default;

    virtual bool allow_evaluation() const = 0;
    virtual std::unique_ptr<RE_Context> clone() = 0;

    /// Names the text that the following calls are about. It stays valid while they are made.
    virtual void set_string(std::u16string_view text) = 0;
    /// Something legal but doubtful stands at `position` of that text.
    virtual void warn(std::size_t position, std::string_view message) = 0;
    /// A name, derived from `base`, that neither that text nor any variable uses.
    virtual RE_Evaluation_IO create_unique_var(std::string_view base) = 0;

    /// Makes `expression`, with these parameters, the function that the next two calls evaluate.
    virtual void create_fcn(const RE_Evaluation_IO& expression,
                            const RE_Evaluation_Inputs& parameters) = 0;
    /// Nothing when the evaluation failed.
    virtual std::optional<RE_Evaluation_IO> evaluate_string(const RE_Evaluation_Inputs& values) = 0;
    virtual bool evaluate_bool(const RE_Evaluation_Inputs& values) = 0;
    /// Runs statements while each of `names` is a variable that holds its text of `values`.
    virtual void evaluate_script(const RE_Evaluation_IO& script, const RE_Evaluation_Inputs& names,
                                 const RE_Evaluation_Inputs& values) = 0;
};

// ---- Matching -----------------------------------------------------------------------------------

/// A stretch of the searched text. A token that took no part is empty, at the start of its match.
struct RE_Token {
    std::size_t offset = 0;
    std::size_t length = 0;
    bool tookPart = false;

    std::size_t end() const noexcept { return offset + length; }
    std::u16string_view in(std::u16string_view text) const { return text.substr(offset, length); }
};

struct RE_Token_Name {
    std::u16string name;
    std::vector<std::size_t> indexes;  ///< More than one only where a pattern repeats the name.
};

/// A view of the tokens of one match, in the order of their opening parentheses: index 0 is `$1`.
struct RE_Token_Stack : std::span<const RE_Token> {
    using span::span;

    /// Null when no token of that name took part.
    const RE_Token* get(const RE_Token_Name& name) const noexcept;
};

/// Whether a search reads the tokens of its matches, or only where they are.
enum class RE_Tokens { Read, Skipped };

/// The latest match, and the engine's working memory: use one for all the searches of a loop.
class RE_Results {
public:
    /// With `RE_Tokens::Skipped`, `tokens` stays empty.
    explicit RE_Results(RE_Tokens tokens = RE_Tokens::Read) noexcept;
    ~RE_Results();

    const RE_Token& whole() const noexcept { return whole_; }
    RE_Token_Stack tokens() const noexcept { return tokens_; }

private:
    friend class RE_Tree;
    struct Scratch;

    RE_Token whole_;
    std::vector<RE_Token> tokens_;
    bool readsTokens_;
    std::unique_ptr<Scratch> scratch_;
};

/// A compiled pattern. It holds nothing on the host heap, so it may be a static.
class RE_Tree {
public:
    /// A pattern is compiled to machine code once it has been given this many units to search.
    static int inlineThreshold;

    /// The context may be null, and otherwise outlives the pattern.
    RE_Tree(std::u16string_view pattern, RE_Flags flags, RE_Context* context);
    /// From UTF-8, without a context.
    explicit RE_Tree(std::string_view pattern, bool ignoreCase = false);
    RE_Tree(RE_Tree&&) noexcept;
    ~RE_Tree();

    std::size_t tokenCount() const noexcept;
    /// In the order in which the names first appear.
    std::span<const RE_Token_Name> treeNames() const noexcept;
    /// Prints what the pattern was compiled to.
    void dump() const;

    /// Finds the first match that begins at `start` or later. False when there is none, or when
    /// an interrupt that is held back stopped the engine.
    bool match(std::u16string_view text, std::size_t start, RE_Results& results) const;
    /// Whether there is a match anywhere in `text`.
    bool match(std::u16string_view text) const;
    /// Hands each match in `text` to `found`, until it returns false: as a loop of `match` from 0
    /// does, but quicker where `results` skips tokens. `results` is left as it was.
    void matchEach(std::u16string_view text, RE_Results& results,
                   const std::function<bool(const RE_Token&)>& found) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// Whether `pattern` matches anywhere in `name`. Both are UTF-8, and nothing is evaluated.
bool utRegexp(std::string_view name, std::string_view pattern);

// ---- Replacing and translating ------------------------------------------------------------------

/// A compiled replacement text.
class RE_Replace {
public:
    /// The context may be null, and otherwise outlives the replacement.
    explicit RE_Replace(std::u16string_view replacement, RE_Flags flags = {},
                        RE_Context* context = nullptr);
    RE_Replace(RE_Replace&&) noexcept;
    ~RE_Replace();

    /// Prints the pieces that the replacement consists of.
    void dump() const;

    /// `text` with every match replaced, or only match number `count` (from 1). Once an interrupt
    /// is pending, the rest of the text is left as it is.
    RE_Text replace(std::u16string_view text, const RE_Tree& pattern, bool preserveCase = false,
                    std::size_t count = 0) const;

private:
    struct Piece;
    std::vector<Piece> pieces_;
};

namespace RE_Translate {

/// A pattern that matches just `text`.
RE_Text escape(std::u16string_view text);
/// The same, except that `*` stands for any run of characters.
RE_Text translateWildcard(std::u16string_view text);
/// `text` on one line: each white-space character becomes a blank.
RE_Text makeWhitespaceSpaces(std::u16string_view text);

}  // namespace RE_Translate
