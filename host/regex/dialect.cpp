/*
 * Translates a pattern from the host's regular-expression syntax into what PCRE2 accepts, and
 * keeps what is needed to trace results back. The translator consumes the source from the front,
 * copies most of it unchanged, and rewrites some escapes, dynamic expressions and names outside
 * ASCII. It follows groups, classes, comments and quoted text only so that it does not mistake
 * their contents for syntax. Each replacement leaves a landmark, from which positions in the
 * translation are later turned into source positions; aliases are turned back into names in a
 * similar way.
 */
#include "regex/dialect.h"

#include <algorithm>
#include <set>
#include <utility>

#include "korvex/unicode.h"

#include "regex/errors.h"
#include "regex/tokens.h"

namespace korvex::regex {
namespace {

using Text = std::u16string_view;
using Kind = DynamicForm::Kind;

struct Rewrite {
    Text from;
    Text to;
};

// With Unicode properties on, PCRE2's own \d takes the digits of every script.
constexpr Rewrite escapes[] = {
    {u"\\<", u"(?:\\b(?=\\w))"},
    {u"\\>", u"(?:\\b(?<=\\w))"},
    {u"\\d", u"[0-9]"},
    {u"\\D", u"[^0-9]"},
};
// Inside brackets a nested class is impossible, so the digits are written as a range and \D as the
// two ranges around it, up to the last UTF-16 unit.
constexpr Rewrite classEscapes[] = {
    {u"\\d", u"\\x30-\\x39"},
    {u"\\D", u"\\x00-\\x2f\\x3a-\\x{ffff}"},
};

struct FormSyntax {
    Text opening;
    Kind kind;
    Text translation;  ///< With `#` for the number of the form.
};

// A computed pattern is matched inside the first callout; `.*?` then walks to where it ended.
constexpr FormSyntax formSyntaxes[] = {
    {u"(?{", Kind::Statement, u"(?:(?C{e#}))"},
    {u"(??{", Kind::Text, u"(?>(?C{e#})(?s-U:.*?)(?C{r#}))"},
    {u"(?(?{", Kind::Condition, u"(?(?=(?C{e#}))"},
};

/// Everything that the name of a token can follow.
constexpr Text namePrefixes[] = {
    u"(?<",  u"(?'",   u"(?P<", u"(?P=", u"(?P>", u"(?&",  u"(?(",  u"(?(<",
    u"(?('", u"(?(R&", u"\\k<", u"\\k'", u"\\k{", u"\\g<", u"\\g'", u"\\g{",
};

constexpr Text digits = u"0123456789";

std::u16string decimal(std::size_t number) {
    return lcp_to_utf16(std::to_string(number));
}

/// The beginning of the aliases of a pattern: `_alias`, a number or none, and `_`, such that the
/// pattern holds it nowhere. So no name that the pattern gives is an alias.
std::u16string aliasStem(Text pattern) {
    // For a pattern containing `_alias_`, the empty number is taken, so the stem becomes
    // `_alias1_`; if that occurs as well, `_alias2_`.
    constexpr Text word = u"_alias";
    std::set<Text> taken;
    for (std::size_t at = pattern.find(word); at != Text::npos; at = pattern.find(word, at + 1)) {
        const Text rest = pattern.substr(at + word.size());
        const std::size_t end = std::min(rest.find_first_not_of(digits), rest.size());
        // Digits count only if an underscore follows, for without it the text cannot begin with a
        // stem.
        if (rest.substr(end).starts_with(u'_')) taken.insert(rest.substr(0, end));
    }
    std::u16string number;
    for (std::size_t n = 1; taken.contains(number); ++n) number = decimal(n);
    return std::u16string(word) + number + u"_";
}

std::u16string aliasOf(Text stem, std::size_t index) {
    return std::u16string(stem) + decimal(index) + u"_";
}

/// The flags after the letters of an option setting such as `(?i-s)`.
RE_Flags withOptions(RE_Flags flags, Text letters) {
    // For the letters `i-s`, ignoreCase is switched on, then the hyphen turns `on` off, and dotAll
    // is switched off. Letters without a flag here are passed over.
    bool on = true;
    for (const char16_t letter : letters) {
        switch (letter) {
            case u'^': flags = {.dotAll = false}; break;
            case u'-': on = false; break;
            case u'i': flags.ignoreCase = on; break;
            case u's': flags.dotAll = on; break;
            case u'm': flags.lineAnchors = on; break;
            case u'x': flags.freeSpacing = on; break;
        }
    }
    return flags;
}

/// Whether `text` begins with {n}, {n,} or {n,m}.
bool beginsWithQuantifier(Text text) {
    std::size_t end = text.find_first_not_of(digits, 1);
    // The search starts after the brace, so 1 means that no digit follows it, and npos that the
    // text ends first.
    if (end == 1 || end == Text::npos) return false;
    // In `{2,}` the comma is at 2 and the second search stops at the brace at 3, so a missing
    // upper bound is accepted.
    if (text[end] == u',') end = text.find_first_not_of(digits, end + 1);
    return end != Text::npos && text[end] == u'}';
}

/// Copies a pattern, following just enough of its structure to know where our own syntax applies.
class Translator {
public:
    Translator(Text source, RE_Flags flags, RE_Context* context)
        : source_(source),
          rest_(source),
          context_(context),
          evaluating_(mayEvaluate(flags, context)),
          groups_{flags} {}

    // Moves the result out, so a translator serves for one pattern.
    Translation translate() && {
        if (context_) context_->set_string(source_);
        while (!rest_.empty()) item();
        return std::move(result_);
    }

private:
    // Each path must consume at least one unit, or the loop in translate would not end.
    void item() {
        switch (rest_[0]) {
            case u'\\':
                // The order matters: escape accepts any backslash, so the special readings have to
                // be tried before it.
                if (!rewrite(escapes) && !aliasName()) escape();
                return;
            case u'(':
                if (!dynamicForm() && !aliasName()) group();
                return;
            case u'[': return characterClass();
            case u')':
                // A surplus parenthesis leaves the bottom entry in place and is copied for PCRE2
                // to judge.
                if (groups_.size() > 1) groups_.pop_back();
                break;
            case u'#':
                // In free spacing this starts a comment, whose brackets must not be counted as
                // syntax.
                if (groups_.back().freeSpacing) return copyThrough(u"\n");
                break;
            case u'{':
                if (!beginsWithQuantifier(rest_)) warn("This '{' begins no count: it is literal.");
                break;
            case u']': warn("This ']' ends no character class: it is literal."); break;
        }
        copy(1);
    }

    void escape() {
        // Quoted text is copied whole, so that nothing in it is rewritten or counted as a group.
        if (rest_.starts_with(u"\\Q")) return copyThrough(u"\\E");
        // The unit after \c belongs to the escape, even if it is a bracket or a backslash.
        if (rest_.starts_with(u"\\c")) return copy(3);
        const bool braced =
            rest_.size() > 2 && rest_[2] == u'{' && Text(u"gkopPx").find(rest_[1]) != Text::npos;
        // Taking the braces along keeps `\x{41}` from drawing the warning about a literal brace. A
        // backslash at the very end is copied alone, since copy stops at the end.
        braced ? copyThrough(u"}") : copy(2);
    }

    void characterClass() {
        copy(rest_.starts_with(u"[^") ? 2 : 1);
        // A bracket right after the opening is a member of the class, as in `[]a]`, and does not
        // close it.
        if (rest_.starts_with(u']')) copy(1);
        while (!rest_.empty() && rest_[0] != u']') {
            if (rest_.starts_with(u"-\\d") || rest_.starts_with(u"-\\D")) {
                // In `[a-\d]` the hyphen is meant literally, and the digits that replace \d are
                // handled on the next round.
                replace(1, u"\\-");  // Or it would make a range with the first digit.
            } else if (rest_[0] == u'\\') {
                if (!rewrite(classEscapes)) escape();
            } else {
                // A named class is copied in one piece, so that its own closing bracket does not
                // end the surrounding class.
                copy(std::max<std::size_t>(namedClassLength(), 1));
            }
        }
        copy(1);
    }

    /// The length of the [:name:] that stands here, or 0.
    std::size_t namedClassLength() const {
        if (!rest_.starts_with(u"[:")) return 0;
        // For `[:alpha:]` the second colon is at 7, which gives a length of 9. Another bracket
        // before the closing pair means that this is no named class.
        const std::size_t end = rest_.find_first_of(u":[]", 2);
        return end != Text::npos && rest_.substr(end).starts_with(u":]") ? end + 2 : 0;
    }

    void group() {
        // The translation uses callouts of its own for dynamic expressions, so those in a pattern
        // would be confused with them.
        if (rest_.starts_with(u"(?C")) fail("callouts are not supported");
        // Verbs such as `(*SKIP)` open no group, but the lower-case forms such as `(*pla:` do.
        const bool isVerb = rest_.starts_with(u"(*") && rest_.size() > 2 && !vlu_islower(rest_[2]);
        if (isVerb || rest_.starts_with(u"(?#")) return copyThrough(u")");

        const std::size_t end =
            rest_.starts_with(u"(?") ? rest_.find_first_not_of(u"imnsxJU^-", 2) : Text::npos;
        // Anything but a pure option setting opens an ordinary group. Only its parenthesis is
        // copied; the rest follows as plain items.
        if (end == Text::npos || (rest_[end] != u':' && rest_[end] != u')')) {
            openGroup();
            return copy(1);
        }
        if (rest_[end] == u':') openGroup();
        // In `(?i:` the flags go to the group just opened and end with it; in `(?i)` they change
        // the enclosing group from here on.
        groups_.back() = withOptions(groups_.back(), rest_.substr(2, end - 2));
        copy(end + 1);
    }

    bool dynamicForm() {
        const auto* syntax = std::ranges::find_if(
            formSyntaxes, [&](const FormSyntax& form) { return rest_.starts_with(form.opening); });
        if (syntax == std::end(formSyntaxes)) return false;
        if (!evaluating_) fail("dynamic expressions are not evaluated here");

        const Text code = codeAt(source_, position() + syntax->opening.size());
        // The index just past the closing brace: for `(?{x=1})` it is 3 + 3 + 1 = 7, where the
        // parenthesis must stand.
        const std::size_t close = syntax->opening.size() + code.size() + 1;
        if (!rest_.substr(close).starts_with(u')')) {
            raiseBadPattern(source_, position() + close, "')' must follow the code in braces");
        }
        std::u16string translation;
        for (const char16_t unit : syntax->translation) {
            // The number is taken before the form is added, so it equals the form's index in
            // `forms`.
            translation += unit == u'#' ? decimal(result_.forms.size()) : std::u16string(1, unit);
        }
        // The context is dereferenced, so mayEvaluate must not allow evaluation without one. The
        // flags are those in force where the form stands.
        result_.forms.push_back(
            {std::make_unique<DynamicForm>(syntax->kind, code, *context_), groups_.back()});
        // The translated condition leaves its outer parenthesis open for the branches, and the
        // pattern's own closing one will pop this entry.
        if (syntax->kind == Kind::Condition) openGroup();
        replace(close + 1, translation);
        return true;
    }

    /// On plain UTF-16 units PCRE2 takes only ASCII names, so any other gets an alias.
    bool aliasName() {
        for (const Text prefix : namePrefixes) {
            if (!rest_.starts_with(prefix)) continue;
            const Text name = leadingName(rest_.substr(prefix.size()));
            // Goes on to the next prefix because some overlap: `(?(` is tried before `(?(<`, which
            // may be the one that leads to the name.
            if (utf16_is_7bit(name)) continue;

            auto& names = result_.aliasedNames;
            // The stem needs a scan of the whole pattern, so it is made only once a name needs it.
            if (names.empty()) result_.aliasStem = aliasStem(source_);
            // A name seen before gets its old index, so a reference carries the same alias as the
            // group it refers to.
            const std::size_t index = std::ranges::find(names, name) - names.begin();
            if (index == names.size()) names.emplace_back(name);
            for (const char16_t unit : prefix) {
                // The prefix is copied without passing through group, so its parentheses are
                // counted here: `(?(<` opens two.
                if (unit == u'(') openGroup();
            }
            copy(prefix.size());
            replace(name.size(), aliasOf(result_.aliasStem, index));
            return true;
        }
        return false;
    }

    bool rewrite(std::span<const Rewrite> table) {
        for (const auto& [from, to] : table) {
            if (!rest_.starts_with(from)) continue;
            replace(from.size(), to);
            return true;
        }
        return false;
    }

    void openGroup() { groups_.push_back(groups_.back()); }

    void copy(std::size_t length) {
        // substr stops at the end, so a length that is too large, even npos, copies what is left.
        const Text piece = rest_.substr(0, length);
        result_.pattern += piece;
        rest_.remove_prefix(piece.size());
    }

    /// Copies all the rest when `end` never comes.
    void copyThrough(Text end) {
        // The search skips the first unit, which belongs to the opening.
        const std::size_t found = rest_.find(end, 1);
        copy(found == Text::npos ? found : found + end.size());
    }

    void replace(std::size_t length, Text translation) {
        result_.pattern += translation;
        rest_.remove_prefix(length);
        // Recorded after both sides have moved, so it pairs the places just behind the
        // replacement. Copied text needs no landmark, as both sides advance equally.
        result_.landmarks.push_back({result_.pattern.size(), position()});
    }

    std::size_t position() const { return source_.size() - rest_.size(); }
    [[noreturn]] void fail(const char* reason) { raiseBadPattern(source_, position(), reason); }
    void warn(const char* message) {
        if (context_) context_->warn(position(), message);
    }

    Text source_;
    Text rest_;
    RE_Context* context_;
    bool evaluating_;
    std::vector<RE_Flags> groups_;  // The flags of the whole pattern and of each open group.
    Translation result_;
};

}  // namespace

std::size_t Translation::sourcePosition(std::size_t position) const {
    const auto next = std::ranges::upper_bound(landmarks, position, {}, &Landmark::translated);
    const Landmark last = next == landmarks.begin() ? Landmark{} : next[-1];
    // From the last landmark on, both texts run in step. With `\da` translated to `[0-9]a` and the
    // landmark 5 to 2, position 5 gives 2.
    const std::size_t source = last.source + (position - last.translated);
    // A position inside a replacement may lie beyond its source: in that example 3 would give 3,
    // but is held to 1, the last unit of `\d`.
    return next == landmarks.end() ? source : std::min(source, next->source - 1);
}

std::u16string_view Translation::sourceName(std::u16string_view name) const {
    for (std::size_t i = 0; i < aliasedNames.size(); ++i) {
        // The alias is rebuilt from the index and compared whole; a name that is no alias is
        // returned as it came.
        if (name == aliasOf(aliasStem, i)) return aliasedNames[i];
    }
    return name;
}

Translation translate(std::u16string_view pattern, RE_Flags flags, RE_Context* context) {
    return Translator(pattern, flags, context).translate();
}

}  // namespace korvex::regex
