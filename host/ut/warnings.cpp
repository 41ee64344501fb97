// The warning manager, and the call stack that warnings and errors report.
#include <array>
#include <map>

#include "korvex/unicode.h"
#include "korvex/ut.h"

#include "ut/hooks.h"

using namespace korvex::ut;

namespace {

using StateMap = std::map<std::string, WarningState, std::less<>>;

// `states` holds just the identifiers set one by one; the others follow `defaultState`.
// `identifiersInOrder` has the same keys in the order they were first set, which the sorted map
// cannot tell, so the two must change together. `last` is also recorded for warnings that are off,
// `lastPrinted` only for those shown.
struct WarningManager {
    WarningState defaultState = WarningState::On;
    StateMap states;
    std::vector<std::string> identifiersInOrder;
    std::array<bool, 3> modes{false, true, false};
    IdentifiedMessage last;
    std::string lastPrinted;
};

WarningManager manager;
bool wrapping = true;
std::vector<StackFrame> (*callStackSource)() = nullptr;

constexpr std::string_view heading = "Warning: ";

void print(const IdentifiedMessage& warning) {
    std::string text = std::string(heading) + warning.message;
    // Zero columns means no wrapping. The hint and the backtrace are added after this step, so
    // they keep their own line breaks.
    if (const std::size_t columns = wrapping ? console().wrapColumns() : 0) {
        wrapLines(text, columns);
    }
    if (!text.ends_with('\n')) text += '\n';
    if (utIsWarningModeOn(WarningMode::Verbose) && !warning.identifier.empty()) {
        text += "  To silence this warning: warning off " + warning.identifier + '\n';
    }
    if (utIsWarningModeOn(WarningMode::Backtrace)) {
        for (const StackFrame& frame : callStack()) {
            text += utSprintf("  in %s, line %d\n", frame.name.c_str(), frame.line);
        }
    }
    console().write(Channel::Message, text);
}

}  // namespace

void utIssueWarning(std::string_view identifier, std::string_view message) {
    const WarningState state = utGetWarningStatus(identifier);
    if (state == WarningState::Error) {
        // Thrown before anything is recorded, so a warning turned into an error leaves the last
        // warning as it was.
        throw Vantrel::System::SimpleException(std::string(identifier), std::string(message));
    }
    utSetLastWarningMsg(identifier, message);
    if (state == WarningState::On) {
        manager.lastPrinted = manager.last.identifier;
        print(manager.last);
    }
}

void ut_warning_id(const char* identifier, std::uint32_t number, ...) {
    const char* format = ut_get_message(number);
    va_list arguments;
    va_start(arguments, number);
    std::string message = utVSprintf(format, arguments);
    va_end(arguments);
    // Catalogued warnings bring their own heading.
    if (message.starts_with(heading)) message.erase(0, heading.size());
    // The stored message carries no heading either.
    utIssueWarning(identifier, message);
}

WarningState utGetWarningStatus(std::string_view identifier) {
    // The map's transparent comparison lets it search by view without building a string.
    const auto found = manager.states.find(identifier);
    return found == manager.states.end() ? manager.defaultState : found->second;
}

void utSetWarningStatus(std::string_view identifier, WarningState state) {
    // "all" replaces the default and drops the single settings, which would otherwise still
    // override it.
    if (utEqualsIgnoringCase(identifier, "all")) {
        manager.defaultState = state;
        manager.states.clear();
        manager.identifiersInOrder.clear();
    } else if (manager.states.insert_or_assign(std::string(identifier), state).second) {
        manager.identifiersInOrder.emplace_back(identifier);
    }
}

void utIterateOverWarningStatuses(
    const std::function<void(const std::string& identifier, WarningState)>& visit) {
    // Walks the live list, so `visit` must not add identifiers or clear them.
    for (const std::string& identifier : manager.identifiersInOrder) {
        visit(identifier, utGetWarningStatus(identifier));
    }
}

bool utIsWarningModeOn(WarningMode mode) {
    return manager.modes[static_cast<std::size_t>(mode)];
}

void utSetWarningMode(WarningMode mode, bool on) {
    manager.modes[static_cast<std::size_t>(mode)] = on;
}

const IdentifiedMessage& utGetLastWarningMsg() {
    return manager.last;
}

void utSetLastWarningMsg(std::string_view identifier, std::string_view message) {
    // Both strings are built before the old ones are replaced, so the views may point into
    // `manager.last` itself.
    manager.last = {std::string(identifier), std::string(message)};
}

const std::string& utGetLastPrintedWarningId() {
    return manager.lastPrinted;
}

void utSetLastPrintedWarningId(std::string_view identifier) {
    manager.lastPrinted = identifier;
}

namespace korvex::ut {

// Turns blanks into line breaks in place, so the length stays the same. With 5 columns "ab cde"
// reaches 'e' at column 5, breaks at the blank in column 2 and goes on with 'e' at column 5 - 3 =
// 2. A word wider than the line is left whole.
void wrapLines(std::string& text, std::size_t columns) {
    // Columns are characters: the bytes that continue one in UTF-8 take none.
    std::size_t lineStart = 0;
    std::size_t lastBlank = 0;
    std::size_t column = 0;       // Of the character at hand, in its line.
    std::size_t blankColumn = 0;  // Of the last blank.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (text[i] == ' ') {
            lastBlank = i;
            blankColumn = column;
        }
        if (text[i] == '\n') {
            lineStart = i + 1;
            column = 0;
            continue;
        }
        // A blank before `lineStart` belongs to an earlier line, and breaking at one right on it
        // would leave an empty line.
        if (column >= columns && lastBlank > lineStart) {
            text[lastBlank] = '\n';
            lineStart = lastBlank + 1;
            // The blank at hand became the break itself, so the next character starts the line.
            if (lastBlank == i) {
                column = 0;
                continue;
            }
            column -= blankColumn + 1;
        }
        ++column;
    }
}

std::vector<StackFrame> callStack() {
    return callStackSource ? callStackSource() : std::vector<StackFrame>{};
}

void setCallStackSource(std::vector<StackFrame> (*source)()) {
    callStackSource = source;
}

bool setWarningWrapping(bool on) noexcept {
    // Returns the previous setting, so that a caller can put it back.
    return std::exchange(wrapping, on);
}

void resetWarnings() {
    // Settings, modes and the last messages go back to their initial values; `wrapping` and the
    // call stack source stay.
    manager = {};
}

}  // namespace korvex::ut
