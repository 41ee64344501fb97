// which: where a name is found, and what it hides.

#include "pathfs/introspective_which.h"

#include "korvex/interpreter.h"

#include "frame/handler.h"

namespace {

using enum FunctionKind;

struct WhichArguments {
    std::optional<std::string> name;
    std::optional<std::string> context;
    bool all = false;
    bool subfunctions = false;
    bool contextGiven = false;   ///< As in `which f in g`.
    bool separatorForm = false;  ///< As in `which g>f`.

    void addWord(const std::string& word) {
        if (utEqualsIgnoringCase(word, "-all")) {
            if (std::exchange(all, true)) kaErrMsg(HostMessage::InvalidOption);
        } else if (utEqualsIgnoringCase(word, "-subfun")) {
            if (std::exchange(subfunctions, true)) kaErrMsg(HostMessage::InvalidOption);
        } else if (!name) {
            const std::size_t separator = word.find('>');
            separatorForm = separator != word.npos && separator > 0 && separator + 1 < word.size();
            if (separatorForm) context = word.substr(0, separator);
            name = separatorForm ? word.substr(separator + 1) : word;
        } else if (!context || (!separatorForm && utEqualsIgnoringCase(*context, "in"))) {
            context = word;
            contextGiven = true;
        } else {
            kaErrMsg(HostMessage::TooManyNames);
        }
    }
};

/// A name with the values of the argument list that may follow it: `f(1, 'a')`.
class CallForm {
public:
    explicit CallForm(const std::string& text) : name_(text) {
        const std::size_t close = text.find_last_not_of(' ');
        if (close == text.npos || text[close] != ')') return;
        std::size_t open = close;
        for (std::size_t depth = 1; depth > 0;) {
            if (open-- == 0) return;
            depth += (text[open] == ')') - (text[open] == '(');
        }
        name_.resize(open);
        values_.reset(inFullEvalFcn("{" + text.substr(open + 1, close - open - 1) + "}"));
        for (const kaArray* value : kaGetCells(values_)) arguments_.push_back(kaOrEmpty(value));
    }

    const std::string& name() const { return name_; }
    kdWhichInfo::Arguments arguments() const { return arguments_; }

private:
    std::string name_;
    ArrayPtr values_;
    HostVector<const kaArray*> arguments_;
};

/// One line of the answer.
struct WhichResult {
    std::string text;              ///< What an output holds.
    std::optional<kdEntry> entry;  ///< None for a variable or a keyword.
    std::string printed = text;
    std::string note = {};
    bool shadowed = false;
};

using WhichResults = std::vector<WhichResult>;

std::string builtInText(const std::string& what) {
    return "built-in (" + what + ")";
}

std::string noteOn(const kdEntry& entry) {
    const auto [folder, fileName] = kpSeparatePathName(entry.path);
    switch (entry.kind) {
        case Nested: return "Nested function in " + kpChangeFileExtension(fileName, "");
        case Subfunction: return "Subfunction of " + kpChangeFileExtension(fileName, "");
        case Private: return "Private to " + kpQualifiedName(kpSeparatePathName(folder).folder);
        case ClassMethod:
        case FolderMethod: return entry.className + " method";
        case Constructor: return entry.name + " constructor";
        default: return {};
    }
}

WhichResult resultFor(const kdEntry& entry) {
    std::string text = entry.path;
    if (entry.kind == Nested) text += " (" + entry.name + ")";
    if (text.empty()) {
        text = builtInText(entry.kind == ClassMethod ? entry.className + "." + entry.name
                                                     : entry.name);
    }
    return {.text = std::move(text), .entry = entry, .note = noteOn(entry)};
}

/// Adds to the dispatcher's answers what the interpreter knows, and tells which of them are hidden.
class bnWhichInfo : public kdWhichInfo {
public:
    explicit bnWhichInfo(const kdPlace& place, bool contextGiven = false)
        : kdWhichInfo(place), contextGiven_(contextGiven) {}

    WhichResults lookUp(const CallForm& call, bool all) const {
        WhichResults results;
        const std::string& name = call.name();
        if (inIsKeyword(name)) {
            results.push_back({builtInText(svKorvexRoot() + "/toolbox/korvex/lang/" + name)});
        } else if (inIsDefinedVariable(name)) {
            results.push_back({.text = "variable", .printed = name + " is a variable."});
        }
        for (const kdEntry& entry : functions(name, call.arguments(), all)) {
            results.push_back(resultFor(entry));
        }
        if (!all && !results.empty()) results.erase(results.begin() + 1, results.end());
        markShadowed(results, !call.arguments().empty());
        return results;
    }

    /// Without arguments to choose by, the methods of all classes follow the other functions.
    std::vector<kdEntry> functions(std::string_view name, Arguments arguments, bool all) const {
        auto entries = visible(name, arguments);
        if (contextGiven_ || (!all && !entries.empty())) return entries;
        if (arguments.empty()) std::ranges::move(methods(name), std::back_inserter(entries));
        if (all) std::ranges::move(hidden(name), std::back_inserter(entries));
        return entries;
    }

    WhichResults listSubfunctions() const {
        WhichResults results;
        for (const kdEntry& entry : subfunctions()) results.push_back({entry.name, entry});
        return results;
    }

private:
    void markShadowed(WhichResults& results, bool classesKnown) const {
        if (results.empty()) return;
        const auto& first = results.front().entry;
        const bool firstHidesAll = !first || contextGiven_ || insideFunction();
        for (auto result = results.begin() + 1; result != results.end(); ++result) {
            result->shadowed =
                firstHidesAll || std::any_of(results.begin(), result, [&](const auto& earlier) {
                    return isSameTarget(*earlier.entry, *result->entry, classesKnown);
                });
        }
    }

    static bool isSameTarget(const kdEntry& a, const kdEntry& b, bool classesKnown) {
        if (a.kind == Private || b.kind == Private) {
            return kpSeparatePathName(a.path).folder == kpSeparatePathName(b.path).folder;
        }
        return a.className == b.className && (classesKnown || a.className.empty());
    }

    bool contextGiven_;
};

void printWhichResults(const WhichResults& results) {
    std::size_t width = 0;
    for (const WhichResult& result : results) width = std::max(width, result.printed.size());
    for (const WhichResult& result : results) {
        std::string line = result.printed;
        if (result.shadowed || !result.note.empty()) {
            line.append(width + 1 - line.size(), ' ').append(" % ");
            if (result.shadowed) line += "Shadowed ";
            const bool joined = result.shadowed && result.note.starts_with("Private to ");
            line += joined ? "and p" + result.note.substr(1) : result.note;
        }
        utPuts(line + '\n');
    }
}

/// The place of the function that a name means; nothing if it means none.
std::optional<kdPlace> placeOf(const std::string& name) {
    const auto results = bnWhichInfo(callersPlace()).lookUp(CallForm(name), false);
    if (results.empty() || !results.front().entry) return std::nullopt;
    return kdPlace{results.front().entry->path, results.front().entry->name};
}

kaArray* outputFor(const WhichResults& results, bool all) {
    if (!all) return kaCreateString(results.empty() ? "" : results.back().text);
    if (results.empty()) return kaCreateCellMatrix(0, 0);
    std::vector<std::string> texts;
    for (const WhichResult& result : results) texts.push_back(result.text);
    return createCellOfStrings(texts, Orientation::Column);
}

WhichArguments readArguments(Arguments words) {
    WhichArguments read;
    for (const kaArray* word : words) read.addWord(stringArgument(word));
    if (!read.name) kaErrMsg(HostMessage::NotEnoughInputs);
    if (read.subfunctions) {
        if (read.all || read.context) kaErrMsg(HostMessage::InvalidOption);
        read.context = std::exchange(*read.name, "");
        read.all = true;
    }
    return read;
}

WhichResults resultsAt(const kdPlace& place, const WhichArguments& request) {
    if (request.subfunctions) return bnWhichInfo(place).listSubfunctions();
    const CallForm call(*request.name);
    if (request.separatorForm && call.name().empty()) {
        kaErrMsgIdAndTxt("KORVEX:dispatcher:invalidFunctionName", "Invalid function name '%s'",
                         request.name->c_str());
    }
    return bnWhichInfo(place, request.contextGiven).lookUp(call, request.all);
}

}  // namespace

kdPlace callersPlace() {
    const auto frame = inGetCurrentKFrameFileLine();
    return frame ? kdPlace{.file = frame->file, .function = frame->name, .running = true}
                 : kdPlace{};
}

std::vector<kdEntry> runWhich(std::string_view name) {
    kpRefreshAllDirectories();
    return bnWhichInfo(callersPlace()).functions(name, {}, true);
}

void bnWhichFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 4});
    kpRefreshAllDirectories();
    const WhichArguments request = readArguments(argumentsOf(nrhs, prhs));
    const auto place = request.context ? placeOf(*request.context) : callersPlace();
    const WhichResults results = place ? resultsAt(*place, request) : WhichResults{};
    if (nlhs > 0) {
        plhs[0] = outputFor(results, request.all);
    } else if (!results.empty()) {
        printWhichResults(results);
    } else if (!request.subfunctions) {
        utPrintf(svXlate("'%s' not found.\n"), (place ? request.name : request.context)->c_str());
    }
}
