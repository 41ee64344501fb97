#include "runtime/warning_settings.h"

#include <array>
#include <vector>

#include "runtime/message_arguments.h"

namespace {

using Outputs = std::span<kaArray*>;
using Setting = std::optional<std::string>;

constexpr std::array stateNames{"off", "on", "error"};

struct Mode {
    WarningMode mode;
    const char* name;
    const char* illegalSettingId;
    const char* onText;
    const char* offText;
};

// The debug mode is obsolete: it is still recognised, but only to be refused.
constexpr Mode modes[] = {
    {WarningMode::Debug, "debug", "KORVEX:warning:illegalDebugSetting", nullptr, nullptr},
    {WarningMode::Backtrace, "backtrace", "KORVEX:warning:illegalBacktraceSetting",
     "Warning backtraces are enabled.\n", "Warning backtraces are disabled.\n"},
    {WarningMode::Verbose, "verbose", "KORVEX:warning:illegalVerboseSetting",
     "Warning output is verbose.\n", "Warning output is terse.\n"},
};

constexpr char noLastWarningText[] =
    "The last warning issued had an empty warning identifier, or no\n"
    "warnings have yet been issued.";

// ---- Words --------------------------------------------------------------------------------------

const char* nameOf(WarningState state) {
    return stateNames[static_cast<std::size_t>(state)];
}

std::optional<WarningState> stateNamed(std::string_view word) {
    for (const auto state : {WarningState::Off, WarningState::On, WarningState::Error}) {
        if (utEqualsIgnoringCase(word, nameOf(state))) return state;
    }
    return std::nullopt;
}

const Mode* modeNamed(std::string_view word) {
    for (const Mode& mode : modes) {
        const bool exact = mode.mode == WarningMode::Debug;
        if (exact ? word == mode.name : utEqualsIgnoringCase(word, mode.name)) return &mode;
    }
    return nullptr;
}

bool isAll(std::string_view name) {
    return utEqualsIgnoringCase(name, "all");
}

bool isLast(std::string_view name) {
    return utEqualsIgnoringCase(name, "last");
}

/// The identifier or "all" that `name` stands for; empty for "last" when there is none.
std::string resolveIdentifier(const std::string& name) {
    if (!namesWarnings(name)) {
        kaErrMsgIdAndTxt("KORVEX:warning:unknownSettingOrId",
                         "Unknown setting or incorrect message identifier '%s'.", name.c_str());
    }
    return isLast(name) ? utGetLastPrintedWarningId() : name;
}

[[noreturn]] void refuseDebugOption(const char* obsolete, const char* replacement) {
    kaErrMsgIdAndTxt(
        "KORVEX:warning:debugOptionIsObsolete",
        "The warning function's debug option is obsolete. Instead of using '%s', please use '%s'.",
        obsolete, replacement);
}

[[noreturn]] void refuseModeSetting(const Mode& mode, const std::string& value) {
    if (mode.mode == WarningMode::Debug) {
        if (value == "on") refuseDebugOption("warning debug on", "dbstop if warning");
        if (value == "off") refuseDebugOption("warning debug off", "dbclear if warning");
    }
    kaErrMsgIdAndTxt(mode.illegalSettingId, "Illegal %s setting '%s'.", mode.name, value.c_str());
}

// ---- Queries ------------------------------------------------------------------------------------

/// The state of an identifier, of "all", or of a mode.
struct NamedState {
    std::string name;
    WarningState state;
};

NamedState currentState(const std::string& name) {
    const Mode* mode = modeNamed(name);
    if (!mode) return {name, utGetWarningStatus(name)};
    return {name, utIsWarningModeOn(mode->mode) ? WarningState::On : WarningState::Off};
}

std::vector<NamedState> statesOtherThan(WarningState usual) {
    std::vector<NamedState> states;
    utIterateOverWarningStatuses([&](const std::string& identifier, WarningState state) {
        if (state != usual) states.push_back({identifier, state});
    });
    return states;
}

kaArray* createStateStruct(const std::string& name) {
    std::vector<NamedState> rows;
    if (isAll(name)) {
        const NamedState usual = currentState("all");
        rows = statesOtherThan(usual.state);
        rows.insert(rows.begin(), usual);
    } else if (!name.empty()) {
        rows.push_back(currentState(name));
    }
    kaArray* list =
        kaCreateStructMatrix(rows.size(), rows.empty() ? 0 : 1, {"identifier", "state"});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        kaSetField(list, i, "identifier", kaCreateString(rows[i].name));
        kaSetField(list, i, "state", kaCreateString(nameOf(rows[i].state)));
    }
    return list;
}

void warningStateOutput(Outputs outputs, const std::string& name) {
    if (outputs.size() > 1) {
        kaWarningMsgIdAndTxt("KORVEX:warning:FrequencyOutputObsolete",
                             "The frequency output of WARNING is obsolete and requesting it will\n"
                             "generate an error in future versions of KORVEX.");
        outputs[1] = kaCreateString("always");
    }
    if (!outputs.empty()) outputs[0] = createStateStruct(name);
}

/// Sorts component by component: a colon comes before every other character.
bool compareWarningIdentifiers(const NamedState& a, const NamedState& b) {
    const auto rank = [](char c) { return c == ':' ? '\0' : c; };
    return std::ranges::lexicographical_compare(a.name, b.name, {}, rank, rank);
}

void printAllStates() {
    const WarningState usual = utGetWarningStatus("all");
    auto others = statesOtherThan(usual);
    if (others.empty()) {
        utPrintf(svXlate("All warnings have the state '%s'.\n"), nameOf(usual));
        return;
    }
    std::ranges::sort(others, compareWarningIdentifiers);
    utPrintf(svXlate("The default warning state is '%s'. Warnings not set to the default are\n\n"),
             nameOf(usual));
    utPuts(svXlate("  State  Warning Identifier\n\n"));
    for (const auto& [name, state] : others) utPrintf("  %5s  %s\n", nameOf(state), name.c_str());
    utPuts("\n");
}

void printWarningMode(Outputs outputs, const Mode& mode) {
    if (mode.mode == WarningMode::Debug) refuseDebugOption("warning query debug", "dbstatus");
    if (!outputs.empty()) return warningStateOutput(outputs, mode.name);
    utPuts(svXlate(utIsWarningModeOn(mode.mode) ? mode.onText : mode.offText));
}

void printWarningState(Outputs outputs, const std::string& name) {
    if (const Mode* mode = modeNamed(name)) return printWarningMode(outputs, *mode);

    const std::string identifier = resolveIdentifier(name);
    if (!outputs.empty()) {
        warningStateOutput(outputs, identifier);
    } else if (isAll(identifier)) {
        printAllStates();
    } else if (identifier.empty()) {
        utPrintf("%s\n", svXlate(noLastWarningText));
    } else {
        utPrintf(svXlate("The state of warning '%s' is '%s'.\n"), identifier.c_str(),
                 nameOf(utGetWarningStatus(identifier)));
    }
}

// ---- Changes ------------------------------------------------------------------------------------

/// Raises every error that giving `name` this state can raise, so that `apply` cannot fail.
NamedState checkedChange(const std::string& name, WarningState state) {
    if (state == WarningState::Error) {
        if (isAll(name) && !svIsFeatureEnabled("AllWarningsCanBeErrors")) {
            kaErrMsgIdAndTxt(
                "KORVEX:warning:cannotUseAllWithError",
                "The 'all' message identifier cannot be used with the 'error' warning setting.");
        }
    } else if (const Mode* mode = modeNamed(name)) {
        if (mode->mode == WarningMode::Debug) refuseModeSetting(*mode, nameOf(state));
        return {mode->name, state};
    }
    std::string identifier = resolveIdentifier(name);
    if (identifier.empty()) {
        kaSimpleErrMsgIdAndTxt("KORVEX:warning:noLastWarning", noLastWarningText);
    }
    return {std::move(identifier), state};
}

void apply(const NamedState& change) {
    if (const Mode* mode = modeNamed(change.name)) {
        utSetWarningMode(mode->mode, change.state == WarningState::On);
    } else {
        utSetWarningStatus(change.name, change.state);
    }
}

void setWarningState(Outputs outputs, WarningState state, const Setting& name) {
    if (state == WarningState::Error && !name) kaErrMsg(HostMessage::NotEnoughInputs);
    const NamedState change = checkedChange(name.value_or("all"), state);
    warningStateOutput(outputs, change.name);
    apply(change);
}

void setWarningMode(Outputs outputs, const Mode& mode, const std::string& value) {
    if (mode.mode == WarningMode::Debug) refuseModeSetting(mode, value);
    warningStateOutput(outputs, mode.name);
    const auto state = stateNamed(value);
    if (!state || state == WarningState::Error) refuseModeSetting(mode, value);
    apply({mode.name, *state});
}

void warningOnceAlways(Outputs outputs) {
    kaWarningMsgIdAndTxt("KORVEX:warning:OnceAndAlwaysObsolete",
                         "The 'once' and 'always' modes of WARNING are obsolete. Future versions\n"
                         "of KORVEX will error if either string is passed to WARNING.");
    warningStateOutput(outputs, "all");
}

/// The argument after a setting word.
Setting settingArgument(Arguments arguments) {
    if (arguments.size() > 2) kaErrMsg(HostMessage::TooManyInputs);
    if (arguments.size() < 2) return std::nullopt;
    if (!kaIsChar(arguments[1])) kaErrMsg(HostMessage::InvalidOption);
    return kaGetString(arguments[1], maxIdentifierLength + 1).text;
}

NamedState settingFromElement(const kaArray* settings, std::size_t index) {
    const std::size_t number = index + 1;
    const auto stateName = kaArray2String(kaGetField(settings, index, "state"));
    if (!stateName) {
        kaErrMsgIdAndTxt("KORVEX:warning:nonStringState",
                         "The 'state' field of element %zu of the input is not a string.", number);
    }
    const auto state = stateNamed(*stateName);
    if (!state) {
        kaErrMsgIdAndTxt("KORVEX:warning:badStateValue",
                         "The 'state' field of element %zu of the input is not one of 'on',\n"
                         "'off', or 'error'.",
                         number);
    }

    const kaArray* identifier = kaOrEmpty(kaGetField(settings, index, "identifier"));
    if (!kaIsChar(identifier)) {
        kaErrMsgIdAndTxt("KORVEX:warning:nonStringIdentifier",
                         "The 'identifier' field of element %zu of the input is not a string.",
                         number);
    }
    std::string name = kaGetString(identifier, maxIdentifierLength + 1).text;
    if (!namesWarnings(name) && !modeNamed(name)) {
        kaErrMsgIdAndTxt("KORVEX:warning:badIdentifierValue",
                         "The 'identifier' field of element %zu of the input is not a valid\n"
                         "message identifier.",
                         number);
    }
    return {std::move(name), *state};
}

}  // namespace

bool namesWarnings(std::string_view name) {
    return utIsValidMessageIdentifier(name) || isAll(name) || isLast(name);
}

bool runWarningSetting(std::string_view word, Outputs outputs, Arguments arguments) {
    if (const auto state = stateNamed(word)) {
        setWarningState(outputs, *state, settingArgument(arguments));
    } else if (const Mode* mode = modeNamed(word)) {
        setWarningMode(outputs, *mode, settingArgument(arguments).value_or("on"));
    } else if (utEqualsIgnoringCase(word, "query")) {
        printWarningState(outputs, settingArgument(arguments).value_or("all"));
    } else if (word == "once" || word == "always") {
        settingArgument(arguments);  // Checked, but it has no meaning.
        warningOnceAlways(outputs);
    } else {
        return false;
    }
    return true;
}

void setWarningStatesFromStruct(const kaArray* settings) {
    if (!kaGetFieldNumber(settings, "state") || !kaGetFieldNumber(settings, "identifier")) {
        kaErrMsgIdAndTxt("KORVEX:warning:missingStructureField",
                         "The input to WARNING must have fields named 'state' and 'identifier'.");
    }
    HostVector<NamedState> changes;
    for (std::size_t i = 0; i < kaGetNumberOfElements(settings); ++i) {
        changes.push_back(settingFromElement(settings, i));
    }
    for (NamedState& change : changes) change = checkedChange(change.name, change.state);
    for (const NamedState& change : changes) apply(change);
}
