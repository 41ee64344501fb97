// K code inside patterns and replacements.
#include "support/k_test.h"

namespace korvex::test {
namespace {

using DynamicForms = KTest;

// The two identifiers tell whether a call stopped while running code or while reading a pattern.
constexpr const char* evaluation = "KORVEX:REGEXP:evaluation";
constexpr const char* badPattern = "KORVEX:REGEXP:badPattern";

// In the third case $1 is '2', so the code yields a{2} and '2aa' matches, while '3aa' lacks a
// third a. NaN as a condition counts as true: the branch for a is taken and matches at 1, where
// the other would match at 2.
TEST_F(DynamicForms, AllFourRun) {
    expectCases({
        {R"(regexprep('one two', '(\w)(?<rest>\w*)', '${[upper($1) $<rest> $1]}'))", "'Oneo Twot'"},
        {R"(seen = {}; regexp('a1 b2', '[a-z](\d)(?{seen{end + 1} = [$0 $1];})'); seen)",
         "{'a11', 'b22'}"},
        {R"(regexp('2aaa 3aa 1a', '(\d)(??{[''a{'' $1 ''}'']})', 'match'))", "{'2aa', '1a'}"},
        {R"(regexp('1x 1y 7x 7y', '(\d)(?(?{$1 > ''5''})x|y)', 'match'))", "{'1y', '7x'}"},
        {"regexp('ab', '(?(?{NaN})a|b)')", "1"},
    });
}

// The computed a+ takes all three letters and gives none back, so the a after it fails. In 'AA Aa'
// only the first computed part ignores case, which leaves the match at 4.
TEST_F(DynamicForms, ComputedPatternsAreAtomicAndTakeTheirPlacesOptions) {
    expectCases({
        {"regexp('aaa', '(??{''a+''})a')", "[]"},
        {"regexp('ab', 'a(??{''''})b', 'match')", "{'ab'}"},
        {"regexp('AA Aa', '(?i:(??{''a''}))(??{''a''})')", "4"},
        {"regexp('abab', '(??{''(a)b''})+', 'end')", "4"},
        {"regexp(['a' 10 'b'], '(??{''a\\nb''})', 'end', 'dotexceptnewline')", "3"},
    });
}

// Braces within strings or nested in the code do not end it. In the second case the quotes after
// $0 and the parenthesis are transposes, not the ends of a string, so the brace after them closes
// the code.
TEST_F(DynamicForms, CodeEndsAtItsOwnBrace) {
    expectCases({
        {"c = {'x'}; regexprep('a', 'a', '${[c{1} ''}''''$1'']}!')", "'x}''$1!'"},
        {"regexprep('ab', '.+', '${($0'')''}!')", "'ab!'"},
        {"regexprep('ab', '.+', '${regexprep($0, ''(a)'', ''${upper($1)}'')}')", "'Ab'"},
    });
}

TEST_F(DynamicForms, SeeVariables) {
    writeFile("inner.k",
              "function out = inner(varargin)\n"
              "own = 'own';\n"
              "out = regexprep('x', 'x', '${[own own callers everywhere varargin{1}]}');\n");
    // own has a different value here than inside the function, so the result shows that the
    // function's own variable wins. callers exists only here and is still found.
    run("global everywhere; everywhere = 'G'; own = '?'; callers = 'C';");
    // The count '123' shows that the replacement's code runs after its own match and before the
    // next one.
    expectCases({
        {"inner('V')", "'ownownCGV'"},
        {"regexp('ab', '(?{fresh = ''b'';})(??{fresh})')", "2"},
        {"n = 0; regexprep('aaa', 'a(?{n = n + 1;})', '${char(48 + n)}')", "'123'"},
        {"text = char(97 + zeros(1, 99)); regexprep(text, 'a(?{clear text})', '')", "''"},
    });
}

TEST_F(DynamicForms, TokenVariablesClashWithNothingAndVanish) {
    // The names regexp_internal_1 and regexp_internal_1_0 are taken on purpose, by the workspace
    // and by the code itself. Both must keep the values given here.
    run("regexp_internal_1 = 'mine'; regexp('a', 'a(?{regexp_internal_1_0 = $0;})');");
    // The name regexp_internal_1_1 is looked up after a call that succeeds and again after one
    // that fails.
    expectCases({
        {"[regexp_internal_1 regexp_internal_1_0]", "'minea'"},
        {"regexp_internal_1_1", raises("KORVEX:undefinedName")},
        {"regexp('a', 'a(?{missing($0)})')", raises(evaluation)},
        {"regexp_internal_1_1", raises("KORVEX:undefinedName")},
    });
}

TEST_F(DynamicForms, NeverRunTheSearchedText) {
    run("ran = false;");
    // The last case must stay last: it shows that nothing before it has set ran. With
    // 'noevaluation' a pattern with code is refused, but a replacement keeps its code as text and
    // only fills in $0.
    expectCases({
        {"t = '''; ran = true; '''; regexp(t, '.+(?{copy = $0;})'); copy", "t"},
        {"t = '${error(''ran'')}'; regexprep(t, '.+', '${$0}')", "t"},
        {"regexp('(?{ran = true;})', '(.+)(??{$1})')", raises(badPattern, "not evaluated")},
        {"regexp('a', '(?{ran = true;})a', 'noevaluation')", raises(badPattern, "not evaluated")},
        {"regexprep('a', 'a', '${upper($0)}', 'noevaluation')", "'${upper(a)}'"},
        {"ran", "false"},
    });
}

TEST_F(DynamicForms, FailuresStopTheCallAndLeaveNoInterrupt) {
    // Broken code is reported even if the match never reaches it, as with 'b' here, but a fault in
    // a later pattern comes first. The final n is 1, so neither the other match nor the second
    // text was tried after the failure.
    const Case failures[] = {
        {"regexprep('a', 'a', ['${error(''100%'',' 9 '1)}'])",
         raises(evaluation, "Evaluation of 'error('100%', 1)' failed: \n\n")},
        {"regexp('a', '(?{error(''my:id'', ''oops'')})')", raises(evaluation, "failed: \n\noops")},
        {"regexprep('a', 'a', '${1}')", raises(evaluation, "of '1' did not produce a string.")},
        {"regexp('a', '(?(?{''a''})a)')", raises(evaluation, "did not produce a logical.")},
        {"regexp('b', {'a(??{1 +})', 'a(??{2 +})'})", raises(evaluation, "Evaluation of '1 +'")},
        {"regexp('a', {'(??{1 +})', '('})", raises(badPattern)},
        {"v = 'a'; regexp('aa', '(??{v})(?{clear v})')",
         raises(evaluation, "'v' no longer exists")},
        {"n = 0; regexp({'aa', 'aa'}, 'a(?{n = n + 1; missing})')", raises(evaluation)},
        {"n", "1"},
    };
    // The cases run singly so that the flag is checked after each one; a flag left set could stop
    // code that runs later.
    for (const Case& failure : failures) {
        expectCases({failure});
        EXPECT_FALSE(utIsInterruptPending()) << failure.code;
    }
}

}  // namespace
}  // namespace korvex::test
