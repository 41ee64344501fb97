// The builtin save: its arguments and preferences.

#include <array>

#include "korvex/interpreter.h"
#include "korvex/kpath.h"

#include "frame/handler.h"
#include "workspace/save_file.h"

namespace {

struct VersionName {
    std::string_view word;
    WkdVersion version;
};

// The words are in lower case because optionWord lowers what was typed: -V7.3 arrives as v7.3.
constexpr std::array<VersionName, 4> versionNames{{
    {"v4", WkdVersion::V4},
    {"v6", WkdVersion::V6},
    {"v7", WkdVersion::V7},
    {"v7.3", WkdVersion::V73},
}};

// Takes the enumerator's value as ten times the version: 73 gives 7.3, and 70 gives 7 when printed
// with %g.
double numberOf(WkdVersion version) {
    return static_cast<int>(version) / 10.0;
}

/// The first preference that is present decides.
WkdVersion preferredVersion() {
    // Once this preference exists, the two below are not consulted, and a value other than the two
    // tested here means V7.
    if (const auto format = svGetPref("WkdfileSaveFormat")) {
        if (*format == "Sv6") return WkdVersion::V6;
        return *format == "Sv7.3" ? WkdVersion::V73 : WkdVersion::V7;
    }
    // If SaveWkdfileCompressed is present and not false, the result is V7 even when
    // SaveWkdfileAsUnicode is false.
    for (const char* key : {"SaveWkdfileCompressed", "SaveWkdfileAsUnicode"}) {
        if (const auto value = svGetPref(key)) {
            return *value == "Bfalse" ? WkdVersion::V6 : WkdVersion::V7;
        }
    }
    return WkdVersion::V7;
}

// Accepts null, so that a missing argument and an unknown name fail the same test as a wrong type.
bool isScalarStruct(const kaArray* arrayOrNull) {
    return arrayOrNull && kaIsStruct(arrayOrNull) && kaIsScalar(arrayOrNull);
}

// The constructor takes in all the arguments and raises their errors; run then fills in the
// defaults and saves. No file is touched before the whole command has been understood.
class SaveCommand {
public:
    explicit SaveCommand(Arguments arguments) : rest_(arguments) {
        // The loop sees only what the options leave over, since -struct and -fromstruct take their
        // own argument from the same list.
        while (const kaArray* argument = takeArgument()) {
            std::string text = stringArgument(argument);
            if (const auto word = optionWord(text)) {
                takeOption(*word);
                // Set anew by every option. In "-regexp", "^a", "-tabs", "out" the text ^a is a
                // pattern, but out becomes the file name because -tabs has ended the patterns.
                afterRegexp_ = *word == "regexp";
            } else if (!fileName_ && !afterRegexp_) {
                fileName_ = std::move(text);
            } else if (!text.empty()) {
                requests_.push_back(std::move(text));
            }
        }
    }

    void run() {
        // An option outranks the preferences, which are read only when no version was given.
        options_.version = version_ ? *version_ : preferredVersion();
        if (!source_) source_ = std::make_unique<WorkspaceSource>();
        std::string name = fileName_.value_or("");
        // A name that is too long stays so, to be refused in its turn.
        if (name.size() <= kpMaxPathLength) name = ioExpandFileName(name);
        runSaveFile(name, NameFilter(requests_, regexp_), options_, *source_);
    }

private:
    /// Null when there are no more.
    const kaArray* takeArgument() {
        if (rest_.empty()) return nullptr;
        // Shortens the list by one and returns the first element of the list as it was before.
        return std::exchange(rest_, rest_.subspan(1)).front();
    }

    void takeOption(std::string_view word) {
        if (word == "ascii" || word == "wkd") {
            options_.format = word == "ascii" ? FileFormat::Ascii : FileFormat::Wkd;
        } else if (word == "single" || word == "double") {
            options_.doublePrecision = word == "double";
        } else if (word == "tabs") {
            options_.tabs = true;
        } else if (word == "append") {
            options_.append = true;
        } else if (word == "regexp") {
            regexp_ = true;
        } else if (word == "struct" || word == "fromstruct") {
            // A source is set only by these two options while arguments are being read, so this
            // refuses a second one of either kind.
            if (source_) {
                kaErrMsgIdAndTxt("KORVEX:save:StructSourcesAreExclusive",
                                 "Saving from multiple structures is not supported.");
            }
            word == "struct" ? takeStructName() : takeStructValue();
        } else {
            // Whatever is no other option must be a version, and takeVersion rejects the rest.
            takeVersion(word);
        }
    }

    void takeVersion(std::string_view word) {
        const auto found = std::ranges::find(versionNames, word, &VersionName::word);
        if (found == versionNames.end()) kaErrMsg(HostMessage::InvalidOption);
        // Repeating a version is allowed: -v7 twice passes, while -v6 with -v7 raises the error.
        if (version_ && version_ != found->version) {
            kaErrMsgIdAndTxt("KORVEX:save:VersionsAreExclusive",
                             "The -V%g option may not be used in combination with the -V%g option.",
                             numberOf(*version_), numberOf(found->version));
        }
        version_ = found->version;
    }

    void takeStructName() {
        const kaArray* argument = takeArgument();
        if (!argument) {
            kaErrMsgIdAndTxt(
                "KORVEX:save:missingStructArg",
                "The -STRUCT option must be followed by the name of a scalar structure variable.");
        }
        const auto name = kaArray2String(argument);
        // An argument that is not text gives no name and so a null record. The test below then
        // raises the error before the name is used.
        const kaArray* record = name ? inGetNameInSymbolTable(*name) : nullptr;
        if (!isScalarStruct(record)) {
            kaErrMsgIdAndTxt(
                "KORVEX:save:structArgNotScalarStruct",
                "The argument to -STRUCT must be the name of a scalar structure variable.");
        }
        source_ = std::make_unique<StructSource>(record, *name);
    }

    void takeStructValue() {
        const kaArray* record = takeArgument();
        // Also catches -fromstruct as the last argument, where the record is null.
        if (!isScalarStruct(record)) {
            kaErrMsgIdAndTxt(
                "KORVEX:save:missingStructArg",
                "The -FROMSTRUCT option must be followed by a scalar structure variable.");
        }
        // A value passed directly brings no variable name, so this text takes its place.
        source_ = std::make_unique<StructSource>(record, "Unnamed Struct");
    }

    Arguments rest_;
    SaveOptions options_;
    std::optional<WkdVersion> version_;
    std::optional<std::string> fileName_;
    std::vector<std::string> requests_;
    // Empty until a struct option sets it; run then falls back to the workspace.
    std::unique_ptr<SaveSource> source_;
    bool regexp_ = false;
    bool afterRegexp_ = false;  ///< Until the next option, names are patterns and never the file.
};

}  // namespace

void bnSaveFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxIn = unlimited});
    SaveCommand(argumentsOf(nrhs, prhs)).run();
}
