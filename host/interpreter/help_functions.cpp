// help and lookfor as the command window offers them. The library finds the help of K-files; its
// builtins, classes and methods have none, so they are described by their entries in the document
// of the builtins, which is compiled in. The help that a user reads and the document cannot
// disagree.
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "korvex/ascii.h"
#include "korvex/oxs.h"
#include "korvex/unicode.h"

#include "dispatcher/builtins.h"
#include "dispatcher/class_system.h"
#include "dispatcher/slot_names.h"
#include "interpreter/host_functions.h"
#include "ut/hooks.h"

namespace korvex::interpreter {

extern const std::string_view builtinsDocument;

namespace {

constexpr auto npos = std::string_view::npos;
/// The width of a paragraph of help, less its indentation.
constexpr std::size_t helpColumns = 76;

/// The entries of the document, its bullet points and the rows of its tables whose first cell is
/// code, with the names that each shows calls of.
class BuiltinEntries {
public:
    explicit BuiltinEntries(std::string_view document) {
        for (const auto& [marked, section] : markedEntries(document)) {
            const std::size_t entry = plain_.size();
            plain_.push_back(plainText(marked));
            lowered_.push_back(utLowerCase(plain_.back()));
            section_.push_back(section);
            names_.push_back(namesCalledIn(marked));
            for (const std::string& name : names_.back()) {
                std::vector<std::size_t>& ofName = byName_[name];
                if (ofName.empty() || ofName.back() != entry) ofName.push_back(entry);
            }
        }
    }

    /// The entries that call the name; empty when there are none.
    std::vector<std::size_t> of(std::string_view name) const {
        const auto found = byName_.find(name);
        return found == byName_.end() ? std::vector<std::size_t>() : found->second;
    }

    /// The run of entries that describes a class: from the first that calls its constructor, up
    /// to the next that calls something that `standsApart` accepts, and within one section.
    template <class Predicate>
    std::vector<std::size_t> ofClass(std::string_view className, Predicate standsApart) const {
        const std::vector<std::size_t> constructors = of(className);
        std::vector<std::size_t> run;
        if (constructors.empty()) return run;
        for (std::size_t entry = constructors.front(); entry < plain_.size(); ++entry) {
            const auto& names = names_[entry];
            const bool callsOther = std::ranges::any_of(names, [&](const std::string& name) {
                return name != className && standsApart(name);
            });
            if (section_[entry] != section_[constructors.front()] || callsOther) break;
            run.push_back(entry);
        }
        return run;
    }

    /// Whether the entry calls the method, as `method(x)` or as `x.method(...)`.
    bool callsMethod(std::size_t entry, std::string_view method) const {
        return std::ranges::any_of(names_[entry], [&](std::string_view name) {
            const std::size_t dot = name.rfind('.');
            return (dot == npos ? name : name.substr(dot + 1)) == method;
        });
    }

    /// Each entry on one line, without its markup.
    const std::string& plain(std::size_t entry) const { return plain_[entry]; }
    bool mentions(std::size_t entry, std::string_view loweredKeyword) const {
        return lowered_[entry].find(loweredKeyword) != npos;
    }

    const std::map<std::string, std::vector<std::size_t>, std::less<>>& byName() const {
        return byName_;
    }

private:
    struct MarkedEntry {
        std::string text;
        std::size_t section;
    };

    static std::vector<MarkedEntry> markedEntries(std::string_view document);
    static std::vector<std::string> namesCalledIn(std::string_view marked);
    static std::string plainText(std::string_view marked);

    std::vector<std::string> plain_;
    std::vector<std::string> lowered_;
    std::vector<std::size_t> section_;
    std::vector<std::vector<std::string>> names_;
    std::map<std::string, std::vector<std::size_t>, std::less<>> byName_;
};

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

/// "| `a(x)` | Does. |" as "`a(x)`: Does.".
std::string tableRow(std::string_view line) {
    std::vector<std::string_view> cells;
    for (std::size_t start = 1, i = 1; i < line.size(); ++i) {
        if (line[i] == '|' && line[i - 1] != '\\') {
            cells.push_back(trimmed(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    std::string row(cells.empty() ? std::string_view() : cells[0]);
    for (std::size_t i = 1; i < cells.size(); ++i) row.append(i == 1 ? ": " : " ").append(cells[i]);
    return row;
}

auto BuiltinEntries::markedEntries(std::string_view document) -> std::vector<MarkedEntry> {
    std::vector<MarkedEntry> entries;
    std::size_t section = 0;
    bool inBullet = false;
    while (!document.empty()) {
        const std::size_t end = std::min(document.find('\n'), document.size());
        const std::string_view line = document.substr(0, end);
        document.remove_prefix(std::min(end + 1, document.size()));
        if (line.starts_with("- ")) {
            entries.push_back({std::string(line.substr(2)), section});
            inBullet = true;
        } else if (inBullet && line.starts_with("  ") && !trimmed(line).empty()) {
            entries.back().text.append(" ").append(trimmed(line));
        } else {
            inBullet = false;
            if (line.starts_with("#")) ++section;
            if (line.starts_with("| `")) entries.push_back({tableRow(line), section});
        }
    }
    return entries;
}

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
            span.remove_prefix(assigned + 4);
        }
    } else if (span.substr(nameLength(span)).starts_with(" = ")) {
        span.remove_prefix(nameLength(span) + 3);
    }
    if (span.size() > 1 && span[0] == '!' && isAsciiLetter(span[1])) return "!";
    const std::size_t length = nameLength(span);
    const std::string_view after = span.substr(length);
    if (length == 0 || !(after.empty() || after.starts_with('(') || after.starts_with(' '))) {
        return std::nullopt;
    }
    return span.substr(0, length);
}

/// The calls that open an entry, up to its first word of prose. Later code may be an example,
/// or name a class or an option.
std::vector<std::string> BuiltinEntries::namesCalledIn(std::string_view marked) {
    constexpr std::string_view separators[] = {"", ", ", " or ", ", or ", "; ", " and ", ", and "};
    std::vector<std::string> names;
    for (std::size_t position = 0, open; (open = marked.find('`', position)) != npos;) {
        const std::string_view gap = marked.substr(position, open - position);
        if (std::ranges::find(separators, gap) == std::end(separators)) break;
        const std::size_t close = marked.find('`', open + 1);
        if (close == npos) break;
        if (const auto name = calledName(marked.substr(open + 1, close - open - 1))) {
            names.emplace_back(*name);
        }
        position = close + 1;
    }
    return names;
}

/// Without code quotes, emphasis and the targets of links.
std::string BuiltinEntries::plainText(std::string_view marked) {
    std::string text;
    text.reserve(marked.size());
    bool inCode = false;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        const char c = marked[i];
        const std::string_view rest = marked.substr(i);
        if (c == '`') {
            inCode = !inCode;
        } else if (c == '\\' && rest.starts_with("\\|")) {
            continue;
        } else if (!inCode && rest.starts_with("**")) {
            ++i;
        } else if (const std::size_t target = rest.find("](");
                   !inCode && c == '[' && target != npos && rest.find(')', target) != npos) {
            text.append(rest.substr(1, target - 1));
            i += rest.find(')', target);
        } else {
            text += c;
        }
    }
    return text;
}

const BuiltinEntries& builtinEntries() {
    static const BuiltinEntries entries(builtinsDocument);
    return entries;
}

bool isClass(std::string_view name) {
    return oxs::COSClass::getClass(name) != nullptr;
}

/// What the library offers under a name: its slots, its classes and their methods.
std::vector<std::size_t> entriesOf(std::string_view topic) {
    const BuiltinEntries& entries = builtinEntries();
    const auto standsApart = [](std::string_view name) {
        return dispatcher::namesASlot(name) || isClass(name);
    };
    const auto methodEntries = [&](const std::string& className, std::string_view method) {
        std::vector<std::size_t> found;
        if (!dispatcher::findClassMethod(method, className)) return found;
        for (const std::size_t entry : entries.ofClass(className, standsApart)) {
            if (entries.callsMethod(entry, method)) found.push_back(entry);
        }
        return found;
    };
    if (dispatcher::namesASlot(topic)) return entries.of(topic);
    if (isClass(topic)) return entries.ofClass(topic, standsApart);
    // A method named with its class, as which shows it (`containers.Map.keys`) or as the help of
    // a class folder does (`containers.Map/keys`).
    if (const std::size_t split = topic.find_last_of("./"); split != npos) {
        const std::string_view className = topic.substr(0, split);
        return isClass(className) ? methodEntries(std::string(className), topic.substr(split + 1))
                                  : std::vector<std::size_t>();
    }
    // One of the host's own functions is no method, though a class may overload it.
    if (dispatcher::findBuiltin(topic)) return {};
    std::vector<std::size_t> found;
    for (const oxs::COSClass* cls : oxs::COSClass::all()) {
        const std::vector<std::size_t> ofClass = methodEntries(cls->name(), topic);
        found.insert(found.end(), ofClass.begin(), ofClass.end());
    }
    return found;
}

/// The help of a builtin as the help of a K-file looks: its entries as indented paragraphs.
std::string builtinHelp(std::string_view name) {
    const BuiltinEntries& entries = builtinEntries();
    std::string help;
    for (const std::size_t entry : entriesOf(name)) {
        std::string paragraph = entries.plain(entry);
        ut::wrapLines(paragraph, helpColumns);
        if (!help.empty()) help += '\n';
        for (std::size_t start = 0; start < paragraph.size();) {
            const std::size_t end = std::min(paragraph.find('\n', start), paragraph.size());
            help.append("  ").append(paragraph, start, end - start).append("\n");
            start = end + 1;
        }
    }
    return help;
}

std::string textArgument(const kaArray* argument) {
    return kaIsChar(argument) ? kaArrayToStdString(argument) : std::string();
}

/// The topic as the library's help reads it; nothing in the mode that only checks. A short word
/// without letters or digits, such as `+`, asks about operators wherever it stands.
std::optional<std::string> helpTopic(Inputs inputs) {
    const auto isOperator = [](std::string_view word) {
        return word.size() < 4 && std::ranges::none_of(word, [](char c) {
                   return isAsciiLetter(c) || isAsciiDigit(c);
               });
    };
    std::optional<std::string> topic;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string word = textArgument(inputs[i]);
        if (word == "-justChecking") return std::nullopt;
        if (word == "-hotlink") {
            ++i;
        } else if (!topic || isOperator(word)) {
            topic = word;
        }
    }
    return topic.value_or("");
}

GatewayHandler libraryHelp = nullptr;
GatewayHandler libraryLookfor = nullptr;

/// With no output, prints the text instead of returning it. A topic that nothing describes is
/// reported as not found, or, if it is one of the host's own functions, as a builtin.
void help(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    libraryHelp(nlhs, plhs, nrhs, prhs);
    const Inputs inputs(prhs, static_cast<std::size_t>(nrhs));
    const std::optional<std::string> topic = helpTopic(inputs);
    if (!topic || !plhs[0] || !kaIsChar(plhs[0])) return;

    std::string text = kaArrayToStdString(plhs[0]);
    if (text.empty()) {
        text = builtinHelp(*topic);
        if (!text.empty()) {
            kaDestroyArray(plhs[0]);
            plhs[0] = kaCreateString(text);
        }
    }
    if (nlhs > 0) return;
    kaDestroyArray(std::exchange(plhs[0], nullptr));
    if (text.empty() && !topic->empty()) {
        const bool isBuiltin = dispatcher::findBuiltin(*topic) != nullptr;
        text = *topic + (isBuiltin ? " is a built-in function.\n" : " not found.\n");
    }
    utPuts(text);
}

/// Passes what the library's lookfor prints on, but holds back its last line, that nothing was
/// found, until it is known that no builtin was either.
class HeldVerdict final : public ut::Console {
public:
    explicit HeldVerdict(std::string verdict) : next_(ut::console()), verdict_(std::move(verdict)) {
        ut::setConsole(this);
    }
    HeldVerdict(const HeldVerdict&) = delete;
    ~HeldVerdict() override { ut::setConsole(&next_); }

    bool write(ut::Channel channel, std::string_view text) override {
        if (channel != ut::Channel::Output || text != verdict_) return next_.write(channel, text);
        held_ = true;
        return true;
    }
    void flush() override { next_.flush(); }
    std::size_t wrapColumns() const override { return next_.wrapColumns(); }
    void noteEchoed(std::string_view text) override { next_.noteEchoed(text); }

    bool held() const { return held_; }

private:
    ut::Console& next_;
    std::string verdict_;
    bool held_ = false;
};

/// Lists the builtins and classes whose entries hold the keyword, as lookfor lists K-files: by
/// the first such entry after a link to its help, or with `wholeText` by every one. Returns
/// whether there was any.
bool listBuiltins(std::string_view keyword, bool wholeText) {
    const BuiltinEntries& entries = builtinEntries();
    std::set<std::string, std::less<>> topics;
    for (const auto& [name, ofName] : entries.byName()) {
        if (dispatcher::namesASlot(name)) topics.insert(name);
    }
    for (const oxs::COSClass* cls : oxs::COSClass::all()) topics.insert(cls->name());

    const std::string lowered = utLowerCase(keyword);
    bool found = false;
    for (const std::string& topic : topics) {
        std::string lines;
        for (const std::size_t entry : entriesOf(topic)) {
            if (!entries.mentions(entry, lowered)) continue;
            if (!wholeText) {
                const std::string padding(30 - std::min<std::size_t>(topic.size(), 30), ' ');
                lines = "<a href=\"korvex:help " + topic + "\">" + topic + "</a>" + padding +
                        " - " + entries.plain(entry) + "\n";
                break;
            }
            lines += topic + ": " + entries.plain(entry) + "\n";
        }
        if (lines.empty()) continue;
        utPuts(wholeText ? lines + "\n" : lines);
        found = true;
    }
    return found;
}

void lookfor(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    std::string keyword;
    bool wholeText = false;
    for (const kaArray* argument : std::span(prhs, static_cast<std::size_t>(nrhs))) {
        const std::string word = textArgument(argument);
        if (word == "-all" || word == "/all") {
            wholeText = true;
        } else {
            keyword = word;
        }
    }
    const std::string verdict = keyword + " not found.\n";
    bool foundNoFile = false;
    {
        const HeldVerdict holding(verdict);
        libraryLookfor(nlhs, plhs, nrhs, prhs);
        foundNoFile = holding.held();
    }
    if (!keyword.empty() && !listBuiltins(keyword, wholeText) && foundNoFile) utPuts(verdict);
}

/// Takes the place of the library's handler for the name, and calls that.
void wrapBuiltin(std::string_view name, GatewayHandler& library, GatewayHandler wrapper) {
    const dispatcher::Builtin* builtin = dispatcher::findBuiltin(name);
    library = builtin->select(ClassId::Unknown, 0)->handler;
    dispatcher::addBuiltin(name, wrapper);
}

}  // namespace

void addHelpFunctions() {
    wrapBuiltin("help", libraryHelp, help);
    wrapBuiltin("lookfor", libraryLookfor, lookfor);
}

}  // namespace korvex::interpreter
