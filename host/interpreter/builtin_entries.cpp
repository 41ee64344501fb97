/*
 * Reads a marked-up text line by line into entries, grouped in families, and indexes them by name.
 * The constructor gathers lines into blocks, has entryOfHeading turn headings into entries, and
 * stores each block as plain text with the names that namesCalledIn finds in it. Both helpers rely
 * on openingSpans, which takes only the code at the start of a text. Nothing changes after
 * construction, so a pointer from `of` stays valid as long as the object. builtinEntries builds
 * the shared instance on its first call.
 */
#include "interpreter/builtin_entries.h"

#include <algorithm>
#include <optional>

#include "korvex/ascii.h"
#include "korvex/unicode.h"

namespace korvex::interpreter {

// The `extern` gives the constant external linkage, which a const at namespace scope lacks by
// default.
extern const std::string_view builtinsDocument;

namespace {

constexpr auto npos = std::string_view::npos;

// Only spaces are cut, so a tab stays. A text of nothing but spaces gives an empty view.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The length of the name that opens the text, or 0 if none does. Dots belong to it, so `m.keys` is
// one name.
std::size_t nameLength(std::string_view text) {
    const auto isPart = [](char c) { return isNameCharacter(c) || c == '.'; };
    const auto end = std::ranges::find_if_not(text, isPart);
    return static_cast<std::size_t>(end - text.begin());
}

/// The builtin that a code span shows a call of: `f(x)`, `[a, b] = f(x)`, `y = f`, `format long`,
/// `!command`.
std::optional<std::string_view> calledName(std::string_view span) {
    if (span.starts_with('[')) {
        if (const std::size_t assigned = span.find("] = "); assigned != npos) {
            // Skips the four characters of the separator too, so `[a, b] = f(x)` becomes `f(x)`. A
            // bracket without an assignment stays, and then yields no name because its nameLength
            // is 0.
            span.remove_prefix(assigned + 4);
        }
    } else if (span.substr(nameLength(span)).starts_with(" = ")) {
        span.remove_prefix(nameLength(span) + 3);
    }
    // A letter must follow, so an operator such as `!=` is not taken for a command.
    if (span.size() > 1 && span[0] == '!' && isAsciiLetter(span[1])) return "!";
    const std::size_t length = nameLength(span);
    const std::string_view after = span.substr(length);
    // `format long` gives `format` because a space may follow the name, but `x+1` gives nothing.
    if (length == 0 || !(after.empty() || after.starts_with('(') || after.starts_with(' '))) {
        return std::nullopt;
    }
    return span.substr(0, length);
}

/// The code spans that open a text, up to its first word of prose, and where they end. Later
/// code may be an example, or name a class or an option.
std::pair<std::vector<std::string_view>, std::size_t> openingSpans(std::string_view marked) {
    // The empty separator is what lets a text begin with code. Prose ahead of the first span
    // matches none of these and ends the search with no spans.
    constexpr std::string_view separators[] = {"", ", ", " or ", ", or ", "; ", " and ", ", and "};
    std::vector<std::string_view> spans;
    std::size_t position = 0;
    for (std::size_t open; (open = marked.find('`', position)) != npos;) {
        const std::string_view gap = marked.substr(position, open - position);
        if (std::ranges::find(separators, gap) == std::end(separators)) break;
        const std::size_t close = marked.find('`', open + 1);
        // An unclosed quote ends the search, and `position` stays just past the last complete
        // span.
        if (close == npos) break;
        spans.push_back(marked.substr(open + 1, close - open - 1));
        position = close + 1;
    }
    return {spans, position};
}

std::vector<std::string> namesCalledIn(std::string_view marked) {
    std::vector<std::string> names;
    for (const std::string_view span : openingSpans(marked).first) {
        if (const auto name = calledName(span)) names.emplace_back(*name);
    }
    return names;
}

/// Without code quotes, emphasis and the targets of links.
std::string plainText(std::string_view marked) {
    std::string text;
    text.reserve(marked.size());
    bool inCode = false;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        const char c = marked[i];
        const std::string_view rest = marked.substr(i);
        if (c == '`') {
            inCode = !inCode;
        } else if (c == '\\' && rest.starts_with("\\|")) {
            // Drops only the backslash, in code as well. The next round copies the bar.
            continue;
        } else if (!inCode && rest.starts_with("**")) {
            // Skips the second asterisk. Within code both are kept, as they may be an operator
            // there.
            ++i;
        } else if (const std::size_t target = rest.find("](");
                   !inCode && c == '[' && target != npos && rest.find(')', target) != npos) {
            text.append(rest.substr(1, target - 1));
            // Moves to the closing parenthesis, which the loop then steps over. For `[keys](#k)`,
            // `target` is 5, so the four characters from 1 on are kept and i advances by 9.
            i += rest.find(')', target);
        } else {
            text += c;
        }
    }
    return text;
}

/// The entry that a heading such as "`a`, `b` - Does." opens; without names if it is no such
/// heading.
BuiltinEntry entryOfHeading(std::string_view heading, std::size_t family) {
    BuiltinEntry entry{.family = family};
    const auto [spans, end] = openingSpans(heading);
    constexpr std::string_view dash = " - ";
    // The dash must follow the last opening span directly: in "`a`, `b` - Does." `end` is 8, where
    // " - " begins. Returning without names tells the constructor to ignore what follows the
    // heading.
    if (spans.empty() || heading.substr(end, dash.size()) != dash) return entry;
    for (const std::string_view span : spans) entry.names.emplace_back(span);
    entry.description = plainText(trimmed(heading.substr(end + dash.size())));
    return entry;
}

}  // namespace

std::string BuiltinEntry::heading() const {
    std::string text;
    for (const std::string& name : names) text.append(text.empty() ? "" : ", ").append(name);
    return text.append(" - ").append(description);
}

bool BuiltinEntry::calls(std::string_view name) const {
    return std::ranges::any_of(
        blocks, [&](const EntryBlock& block) { return std::ranges::count(block.calls, name) > 0; });
}

// Family 0 exists from the start, so that an entry ahead of the first "## " heading has a valid
// index. It stays without text.
BuiltinEntries::BuiltinEntries(std::string_view document) : families_(1) {
    // A family's text, an entry's blocks, or nowhere, as for what the title of the document says.
    // A block ends before the next one begins, so this never points into a vector that grew.
    std::vector<EntryBlock>* blocks = nullptr;
    std::string block;
    const auto endBlock = [&] {
        // The calls are read from the marked text, since plainText removes the quotes that
        // openingSpans looks for.
        if (blocks && !block.empty()) blocks->push_back({plainText(block), namesCalledIn(block)});
        block.clear();
    };
    while (!document.empty()) {
        const std::size_t end = std::min(document.find('\n'), document.size());
        const std::string_view line = document.substr(0, end);
        document.remove_prefix(std::min(end + 1, document.size()));
        // The pending block has to be stored before a heading redirects `blocks`, or its text
        // would land under the wrong heading.
        if (line.starts_with("#") || line.starts_with("- ") || trimmed(line).empty()) endBlock();
        if (line.starts_with("### ")) {
            entries_.push_back(entryOfHeading(line.substr(4), families_.size() - 1));
            blocks = entries_.back().names.empty() ? nullptr : &entries_.back().blocks;
        } else if (line.starts_with("## ")) {
            blocks = &families_.emplace_back();
        } else if (line.starts_with("#")) {
            // Any other heading, such as the title or one of a deeper level, drops the text after
            // it until the next entry or family begins.
            blocks = nullptr;
        } else if (!trimmed(line).empty()) {
            // Wrapped lines are joined by one space. Only a dash in the first column starts a
            // bullet point, so an indented one continues the block and keeps its dash.
            block.append(block.empty() ? "" : " ")
                .append(trimmed(line.starts_with("- ") ? line.substr(2) : line));
        }
    }
    endBlock();
    // Has to come before the indexing, because byName_ holds indexes into entries_ that erasing
    // would shift.
    std::erase_if(entries_, [](const BuiltinEntry& entry) { return entry.names.empty(); });
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        BuiltinEntry& entry = entries_[index];
        // try_emplace leaves a known name alone, so the first entry that lists it wins.
        for (const std::string& name : entry.names) byName_.try_emplace(name, index);
        // wholeText returns a view of this string, so it must outlive the loop over the texts.
        const std::string heading = entry.heading();
        for (const std::string_view text : wholeText(entry, heading)) {
            // The line break keeps the end of one text from running into the start of the next.
            entry.loweredText.append(utLowerCase(text)).append("\n");
        }
    }
}

std::vector<std::string_view> BuiltinEntries::wholeText(const BuiltinEntry& entry,
                                                        std::string_view heading) const {
    std::vector<std::string_view> texts{heading};
    for (const EntryBlock& block : entry.blocks) texts.emplace_back(block.text);
    for (const EntryBlock& block : familyText(entry)) texts.emplace_back(block.text);
    return texts;
}

const BuiltinEntry* BuiltinEntries::of(std::string_view name) const {
    // The map's transparent comparison looks up a string_view without building a string.
    const auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : &entries_[found->second];
}

const BuiltinEntries& builtinEntries() {
    // Parsed once, on the first call, even if several threads make it together.
    static const BuiltinEntries entries(builtinsDocument);
    return entries;
}

}  // namespace korvex::interpreter
