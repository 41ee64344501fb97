// The process's environment and switches: getenv, setenv, beep, recycle and translatetext.
#include <cstdlib>
#include <map>
#include <memory>

#include "korvex/console.h"

#include "frame/handler.h"

namespace {

/// The "name=value" strings that `putenv` was given, and goes on using. Unlike `setenv`, which
/// never frees a value, this keeps only the latest of each name.
class EnvironmentList {
public:
    /// The strings die with the library, so the C library gets copies of its own.
    ~EnvironmentList() {
        // An entry is copied only if the environment still points into it. If other code has since
        // set the variable, that newer value must stay. For "A=x" the value starts at offset 1 + 1
        // = 2, just after the '='.
        for (const auto& [name, entry] : entries_) {
            const char* value = entry->c_str() + name.size() + 1;
            if (std::getenv(name.c_str()) == value) ::setenv(name.c_str(), value, true);
        }
    }

    bool set(const std::string& name, const std::string& value) {
        // The string lives on the heap because `putenv` keeps its address. A short std::string
        // holds its text within itself, so moving the string would leave the environment with a
        // stale pointer.
        auto entry = std::make_unique<std::string>(name + '=' + value);
        auto [place, isNew] = entries_.try_emplace(name);
        if (::putenv(entry->data()) != 0) {
            // Takes back the slot just made for a new name; a null entry left in the map would be
            // dereferenced by the destructor. An existing name keeps its old entry, which the
            // environment still uses.
            if (isNew) entries_.erase(place);
            return false;
        }
        // Frees the previous string, so it has to follow the successful `putenv`, when the
        // environment no longer points to it.
        place->second = std::move(entry);
        return true;
    }

private:
    std::map<std::string, std::unique_ptr<std::string>> entries_;
};

EnvironmentList environmentList;
bool recycleOn = false;

/// "on" or "off", in any case; nothing for another text.
std::optional<bool> switchArgument(const kaArray* argument) {
    const std::string word = utLowerCase(stringArgument(argument));
    if (word == "on" || word == "off") return word == "on";
    return std::nullopt;
}

kaArray* createSwitchText(bool on) {
    return kaCreateString(on ? "on" : "off");
}

}  // namespace

void bnGetEnvironmentFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 1});
    // `getenv` gives null for an unset variable, which becomes a text below rather than an error.
    // The result is a copy, so a later setenv does not change it.
    const char* value = std::getenv(stringArgument(prhs[0]).c_str());
    plhs[0] = kaCreateString(value ? value : "");
}

void bnSetenvFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    constexpr std::size_t longestName = 32766;
    checkCounts(nlhs, nrhs, {.maxOut = 0, .minIn = 1, .maxIn = 2});
    const std::string name = stringArgument(prhs[0]);
    // A name of exactly 32766 characters still passes.
    if (name.size() > longestName) {
        kaErrMsgIdAndTxt(
            "KORVEX:setenv:IllegalName",
            "The 'name' argument to SETENV must not be more that 32766 characters long.");
    }
    const std::string value = nrhs == 2 ? stringArgument(prhs[1]) : "";
    // An empty name is ignored without an error, and nothing is set.
    if (name.empty()) return;
    // `putenv` ends the name at the first '='. The name "A=B" with value "C" would set A to "B=C",
    // and the list would hold it under a name that does not exist.
    if (name.find('=') != std::string::npos) {
        kaErrMsgIdAndTxt("KORVEX:setenv:IllegalName",
                         "The 'name' argument to SETENV must not contain the '=' character.");
    }
    if (!environmentList.set(name, value)) {
        kaErrMsgIdAndTxt("KORVEX:setenv:UnexpectedError",
                         "The OS call 'putenv' unexpectedly failed.");
    }
}

void bnAudibleBellFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .maxIn = 1});
    // Rings only for a bare call; asking for the output reads the setting in silence.
    if (nlhs == 0 && nrhs == 0) ioBuzz();
    if (nrhs == 1) {
        const auto on = switchArgument(prhs[0]);
        if (!on) kaErrMsg(HostMessage::InvalidOption);
        ioSetBuzz(*on);
    }
    // Read after the change above, so a call with both an input and an output returns the new
    // setting. recycle returns the old one.
    if (nlhs == 1) plhs[0] = createSwitchText(ioGetBuzz());
}

void bnRecycleStateFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .maxIn = 1});
    if (nrhs == 0) {
        plhs[0] = createSwitchText(recycleOn);
        return;
    }
    const auto on = switchArgument(prhs[0]);
    // Made before the switch changes, so the output is the previous state. A text other than "on"
    // or "off" raises no error here: the output is a logical true and the state stays as it was.
    if (nlhs == 1) plhs[0] = on ? createSwitchText(recycleOn) : kaCreateLogicalScalar(true);
    recycleOn = on.value_or(recycleOn);
}

void bnTranslateTextFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 2});
    const std::string text = stringArgument(prhs[0]);
    const std::string option = nrhs == 2 ? stringArgument(prhs[1]) : "";
    // Returns the input itself untranslated for "-n" and for text of several rows, which keeps its
    // shape that way. Of the other options only "-s" has an effect; the rest are treated as if
    // none was given.
    if (option == "-n" || kaGetM(prhs[0]) > 1) {
        plhs[0] = kaCreateSharedDataCopy(prhs[0]);
    } else {
        plhs[0] =
            kaCreateString(option == "-s" ? svXlateSafe(text.c_str()) : svXlate(text.c_str()));
    }
}
