// help and lookfor as the command window offers them. The library finds the help of K-files; its
// builtins, classes and methods have none, so they are described by their entries in the document
// of the builtins, which is compiled in. The help that a user reads and the document cannot
// disagree.
#include <algorithm>
#include <optional>
#include <set>

#include "korvex/ascii.h"
#include "korvex/oxs.h"
#include "korvex/unicode.h"

#include "dispatcher/builtins.h"
#include "dispatcher/class_system.h"
#include "dispatcher/slot_names.h"
#include "interpreter/builtin_entries.h"
#include "interpreter/host_functions.h"
#include "ut/hooks.h"

namespace korvex::interpreter {
namespace {

constexpr auto npos = std::string_view::npos;
/// Help is as wide as the window, but no wider than this.
constexpr std::size_t widestText = 80;
/// Where the description of a listed name begins.
constexpr std::size_t descriptionColumn = 33;

std::size_t textWidth() {
    const std::size_t window = ut::console().wrapColumns();
    return window == 0 ? widestText : std::min(window, widestText);
}

/// Each text as a paragraph, indented by two blanks and wrapped a little short of the width.
std::string paragraphs(const std::vector<std::string_view>& texts) {
    const std::size_t columns = std::max<std::size_t>(textWidth(), 24) - 4;
    std::string help;
    for (const std::string_view text : texts) {
        std::string paragraph(text);
        ut::wrapLines(paragraph, columns);
        if (!help.empty()) help += '\n';
        for (std::size_t start = 0; start < paragraph.size();) {
            const std::size_t end = std::min(paragraph.find('\n', start), paragraph.size());
            help.append("  ").append(paragraph, start, end - start).append("\n");
            start = end + 1;
        }
    }
    return help;
}

bool isClass(std::string_view name) {
    return oxs::COSClass::getClass(name) != nullptr;
}

/// The blocks of a class's entry that call one of its methods, as `method(x)` or `x.method(...)`.
void addMethodTexts(const std::string& className, std::string_view method,
                    std::vector<std::string_view>& texts) {
    const BuiltinEntry* entry = builtinEntries().of(className);
    if (!entry || !dispatcher::findClassMethod(method, className)) return;
    for (const EntryBlock& block : entry->blocks) {
        const bool callsIt = std::ranges::any_of(block.calls, [&](std::string_view name) {
            const std::size_t dot = name.rfind('.');
            return (dot == npos ? name : name.substr(dot + 1)) == method;
        });
        if (callsIt) texts.emplace_back(block.text);
    }
}

/// The help of a builtin, a class or a method of one, as the help of a K-file looks.
std::string builtinHelp(std::string_view topic) {
    if (dispatcher::namesASlot(topic) || isClass(topic)) {
        const BuiltinEntry* entry = builtinEntries().of(topic);
        if (!entry) return {};
        const std::string heading = entry->heading();
        return paragraphs(builtinEntries().wholeText(*entry, heading));
    }
    std::vector<std::string_view> texts;
    // A method named with its class, as which shows it (`containers.Map.keys`) or as the help of
    // a class folder does (`containers.Map/keys`).
    if (const std::size_t split = topic.find_last_of("./"); split != npos) {
        const std::string className(topic.substr(0, split));
        if (isClass(className)) addMethodTexts(className, topic.substr(split + 1), texts);
    } else if (!dispatcher::findBuiltin(topic)) {
        // One of the host's own functions is no method, though a class may overload it.
        for (const oxs::COSClass* cls : oxs::COSClass::all()) {
            addMethodTexts(cls->name(), topic, texts);
        }
    }
    return paragraphs(texts);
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

/// "name - description" as a line of a listing, with the name a link to its help. A description
/// that is too wide goes on under itself.
std::string listedLine(const std::string& name, std::string_view description) {
    std::string text(description);
    const std::size_t width = std::max(textWidth(), descriptionColumn + 22);
    ut::wrapLines(text, width - descriptionColumn - 2);
    for (std::size_t line = text.find('\n'); line != npos; line = text.find('\n', line + 1)) {
        text.insert(line + 1, descriptionColumn, ' ');
    }
    const std::string padding(descriptionColumn - 3 - std::min(name.size(), descriptionColumn - 3),
                              ' ');
    return "<a href=\"korvex:help " + name + "\">" + name + "</a>" + padding + " - " + text + "\n";
}

/// Lists the builtins and classes that hold the keyword in their names and descriptions, or with
/// `wholeText` anywhere in their entries. Returns whether there was any.
bool listBuiltins(std::string_view keyword, bool wholeText) {
    std::set<std::string, std::less<>> topics;
    for (const BuiltinEntry& entry : builtinEntries().all()) {
        for (const std::string& name : entry.names) {
            if (dispatcher::namesASlot(name) || isClass(name)) topics.insert(name);
        }
    }
    const std::string lowered = utLowerCase(keyword);
    bool found = false;
    for (const std::string& topic : topics) {
        const BuiltinEntry& entry = *builtinEntries().of(topic);
        const std::string searched =
            wholeText ? entry.loweredText : utLowerCase(topic + " - " + entry.description);
        if (searched.find(lowered) == npos) continue;
        utPuts(listedLine(topic, entry.description));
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
