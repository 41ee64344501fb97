/*
 * Checks the warning function: the messages it issues, the on, off and error states for each
 * identifier, the backtrace and verbose modes, and the lists and structs in which states are given
 * back. Printed text is compared through errorOutputOf, and values, raised errors and issued
 * warnings through lists of cases. States and modes set by one step stay in force for the next
 * steps of the same test, so the steps cannot be reordered.
 */
#include <string>

#include "support/k_test.h"

namespace korvex::test {
namespace {

class Warnings : public KTest {
protected:
    // GoogleTest constructs the fixture anew for each test, so states is defined before any test
    // body runs. Cells passed for both arguments make a struct array, with one element for each
    // pair.
    Warnings() { run("states = @(id, state) struct('identifier', id, 'state', state);"); }
};

Expectation refused(const std::string& mnemonic, const std::string& messagePart = {}) {
    return raises("KORVEX:warning:" + mnemonic, messagePart);
}

TEST_F(Warnings, IssuesMessages) {
    // As with error, a sole argument is not formatted. Case tells a message from an option: 'ONCE'
    // is issued as text, whereas 'once' draws the warning that it is obsolete. A sole 'a:b' looks
    // like an identifier and is refused for want of a message.
    expectCases({
        {"warning('100%d\\n'); lastwarn", warns("", "'100%d\\n'")},
        {"warning('a:b', '%s=%d', 'x', 3); lastwarn", warns("a:b", "'x=3'")},
        {"warning('a:b', 'old'); [m, id] = warning('c:d', 'new'); {m, id}",
         warns("c:d", "{'old', 'a:b'}")},
        {"lastwarn('old', 'a:b'); warning(''); [m, id] = lastwarn; {m, id}", "{'', ''}"},
        {"warning('ONCE'); lastwarn", warns("", "'ONCE'")},
        {"warning('once')", warns("KORVEX:warning:OnceAndAlwaysObsolete")},
        {"warning(1)", refused("invalidFirstInputType")},
        {"warning('a:b')", refused("missingMessageArgument")},
        {"warning('a:b', 1)", refused("badMessageArgument")},
        {"warning('%d', [1 2])", refused("nonScalarInput")},
    });
    // Compares just the start of the output, so the rest of the hint about the order of inputs may
    // change freely.
    EXPECT_TRUE(errorOutputOf("warning('a:b', 'OFF')").starts_with("Warning: Inputs to WARNING"));
}

TEST_F(Warnings, StatesDecideWhatBecomesOfAWarning) {
    // Printing this warning also makes a:b the last one, which is what "warning OFF last" in the
    // next step switches off.
    EXPECT_EQ(errorOutputOf("warning('a:b', 'one')"), "Warning: one\n");
    EXPECT_EQ(errorOutputOf("warning OFF last; warning('a:b', 'two'); warning('a:c', 'three')"),
              "Warning: three\n");
    // A warning without an identifier follows the general state, so five stays silent while a:b,
    // switched on by name, is printed.
    EXPECT_EQ(errorOutputOf("warning off; warning on a:b; warning('a:b', 'four'); warning five"),
              "Warning: four\n");
    // The feature is needed just while "warning error all" is carried out; the state it sets still
    // holds once the feature is off again. After the last printed warning has been forgotten,
    // "last" names nothing and is refused.
    expectCases({
        {"warning error a:b; warning('a:b', 'now %s', 'fatal')", raises("a:b", "now fatal")},
        {"warning error KORVEX:sprintf:InputForPercentSIsNotOfClassChar; sprintf('%s', 65)",
         raises("KORVEX:sprintf:InputForPercentSIsNotOfClassChar")},
        {"warning error all", refused("cannotUseAllWithError")},
        {"feature('AllWarningsCanBeErrors', 1); warning error all; "
         "feature('AllWarningsCanBeErrors', 0); warning('c:d', 'x')",
         raises("c:d")},
        {"feature('ResetLastPrintedWarning'); warning off last", refused("noLastWarning")},
        {"warning error", raises("KORVEX:minrhs")},
        {"warning('on', 1)", raises("KORVEX:invalidOption")},
        {"warning on a:b c", raises("KORVEX:maxrhs")},
        {"warning error verbose", refused("unknownSettingOrId", "'verbose'")},
    });
}

TEST_F(Warnings, ModesChangeWhatIsPrinted) {
    writeFile("noisy.k", "function noisy\nwarning('a:b', 'text')\n");
    EXPECT_EQ(errorOutputOf("noisy"), "Warning: text\n  in noisy, line 2\n");
    EXPECT_EQ(errorOutputOf("warning off backtrace; warning verbose; noisy"),
              "Warning: text\n  To silence this warning: warning off a:b\n");
    // These go on from the modes set just above, with the backtrace off and verbose on. Setting
    // verbose returns its former state, hence 'on' although it is being switched off.
    expectCases({
        {"warning query BackTrace", prints("Warning backtraces are disabled.\n")},
        {"s = warning('VERBOSE', 'Off'); s", "states('verbose', 'on')"},
        {"warning backtrace error", refused("illegalBacktraceSetting", "'error'")},
        {"warning debug ON", refused("illegalDebugSetting")},
        {"warning off debug", refused("debugOptionIsObsolete", "'dbclear if warning'")},
        {"warning query debug", refused("debugOptionIsObsolete", "'dbstatus'")},
    });
}

TEST_F(Warnings, ListsTheStates) {
    // x:y is not listed because its state equals the general one. The struct has a0:c before a:b,
    // as 0 comes before the colon in character order, while the printed table puts a:b first.
    // Switching a:b on returns its former state, 'error'.
    expectCases({
        {"warning", prints("All warnings have the state 'on'.\n")},
        {"s = warning('query', 'last'); size(s)", "[0 0]"},
        {"warning off a0:c; warning on x:y; warning error a:b; s = warning; s",
         "states({'all'; 'a0:c'; 'a:b'}, {'on'; 'off'; 'error'})"},
        {"warning",
         prints("The default warning state is 'on'. Warnings not set to the default "
                "are\n\n  State  Warning Identifier\n\n  error  a:b\n    off  a0:c\n\n")},
        {"warning query a:b", prints("The state of warning 'a:b' is 'error'.\n")},
        {"[s, f] = warning('on', 'a:b'); {s, f}",
         warns("KORVEX:warning:FrequencyOutputObsolete", "{states('a:b', 'error'), 'always'}")},
    });
}

TEST_F(Warnings, AStructOfStatesIsAppliedWholeOrNotAtAll) {
    // The call with 'off' returns the states from before it, so saved holds all as on and a:b as
    // off, and applying it brings both back.
    run("warning off a:b; saved = warning('off'); warning on c:d; warning(saved)");
    // Puts a valid change, a:b to on, ahead of the faulty element. If the struct were applied one
    // element at a time, a:b would be on by the time the fault is found.
    const auto after = [](const std::string& identifier, const std::string& state) {
        return "warning(states({'a:b', " + identifier + "}, {'on', " + state + "}))";
    };
    // The last case makes the check for the whole list: a:b is still off after all the refusals.
    // The message for a state that is no text names element 2, the faulty one.
    expectCases({
        {after("'a:c'", "1"), refused("nonStringState", "element 2")},
        {after("'a:c'", "'query'"), refused("badStateValue")},
        {after("1", "'on'"), refused("nonStringIdentifier")},
        {after("'plain'", "'on'"), refused("badIdentifierValue")},
        {after("'debug'", "'on'"), refused("debugOptionIsObsolete")},
        {after("'all'", "'error'"), refused("cannotUseAllWithError")},
        {after("'verbose'", "'error'"), refused("unknownSettingOrId")},
        {after("'last'", "'off'"), refused("noLastWarning")},
        {"warning(struct('state', 'on'))", refused("missingStructureField")},
        {"warning(saved, 1)", refused("illegalSecondArgument")},
        {"s = warning; s", "states({'all'; 'a:b'}, {'on'; 'off'})"},
    });
}

}  // namespace
}  // namespace korvex::test
