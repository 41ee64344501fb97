/*
 * Exercises inputParser by running K code and comparing values, printed text or errors. The
 * fixture declares a parser p with one argument of each kind, and tests that need other
 * declarations build their own parser q. The cases of a list run in order in one workspace, so a
 * later case sees the declarations, settings and results that earlier ones left, and moving a case
 * can change what it tests.
 */
#include <gmock/gmock.h>

#include "support/k_test.h"

namespace korvex::test {
namespace {

Expectation refuses(const std::string& mnemonic, std::string messagePart = {}) {
    return raises("KORVEX:InputParser:" + mnemonic, std::move(messagePart));
}

class InputParserTest : public KTest {
protected:
    // Runs anew for each test, since the framework constructs a fixture object per test. The
    // validator of 'b' matters to many cases: text fails isnumeric, so it can pass over 'b' and be
    // read as a parameter name.
    InputParserTest() {
        run("p = inputParser; p.addRequired('a'); p.addOptional('b', 2, @isnumeric);"
            "addParamValue(p, 'Mode', 'slow', @ischar);");
    }
};

// Besides the defaults, this checks that KeepUnmatched turns a 1 into true and that a '%s' in
// FunctionName is printed as it stands, not used as a format.
TEST_F(InputParserTest, StartsOutEmpty) {
    expectCases({
        {"q = inputParser(); {q.CaseSensitive, q.StructExpand, q.KeepUnmatched, q.FunctionName}",
         "{false, true, false, ''}"},
        {"{q.Parameters, q.UsingDefaults, q.Results, q.Unmatched}",
         "{cell(1, 0), cell(1, 0), struct(), struct()}"},
        {"q.FunctionName = '100%s'; q.KeepUnmatched = 1; disp(q)",
         prints("Input Parser object with:\nCaseSensitive: false\nStructExpand : true\n"
                "KeepUnmatched: true\nFunctionName : '100%s'\n\n")},
        {"q", printsPart("Input Parser object with:")},
        {"disp(q, 1)", raises("KORVEX:maxrhs")},
        {"inputParser(1)", raises("KORVEX:maxrhs")},
    });
}

// Tells four refusals apart: private, read-only, wrong type and unknown name. A write to a field
// inside Results is refused like a write to Results itself, and property names are case-sensitive.
// In the last case s.parser is the same object as p, so 'ab' set through s becomes 'ax' when p
// changes the second character.
TEST_F(InputParserTest, GuardsItsProperties) {
    expectCases({
        {"p.Required", raises("KORVEX:class:privateProperty")},
        {"p.Results = struct()", raises("KORVEX:class:readOnlyProperty")},
        {"p.Results.a = 1", raises("KORVEX:class:readOnlyProperty")},
        {"p.Parameters = {}", raises("KORVEX:class:readOnlyProperty")},
        {"p.CaseSensitive = 'yes'", raises("KORVEX:class:wrongPropertyType")},
        {"p.FunctionName = 5", raises("KORVEX:class:wrongPropertyType")},
        {"p.results", raises("KORVEX:class:noSuchProperty")},
        {"x = p.parse(1)", raises("KORVEX:maxlhs")},
        {"s.parser = p; s.parser.FunctionName = 'ab'; p.FunctionName(2) = 'x'; p.FunctionName",
         "'ax'"},
    });
}

// The check of Parameters shows that the refused declarations before it left nothing behind, not
// even the 'x' with a bad validator. '1abc' has to come after that check, because its name stays
// declared although the call fails.
TEST_F(InputParserTest, ChecksDeclarations) {
    expectCases({
        {"p.addRequired()", raises("KORVEX:minrhs", "Too few")},
        {"p.addRequired('x', @ischar, 1)", raises("KORVEX:maxrhs", "Too many")},
        {"p.addOptional('x')", raises("KORVEX:minrhs")},
        {"p.addParamValue('x', 1, @ischar, 1)", raises("KORVEX:maxrhs")},
        {"p.addRequired(5, 'ischar')", refuses("NotAValidFieldName")},
        {"p.addOptional('x', 1, 'ischar')", refuses("BadValidator")},
        {"p.addOptional('MODE', 1)", refuses("ParamAlreadyExists", "'MODE'")},
        {"p.Parameters", "{'a', 'b', 'Mode'}"},
        {"p.addRequired('1abc')", refuses("NotAValidFieldName")},
    });
}

// A name may set a required or optional argument too: 1, 'a', 5 and a struct with B = 6 give a = 5
// and b = 6. When a name is repeated, the last value counts, and the result keeps the declared
// spelling. For unmatched names the first spelling stays, so 'z', 1 followed by 'Z', 3 gives z =
// 3.
TEST_F(InputParserTest, GivesEachInputToItsArgument) {
    // In the last case 'B' sets b by name, so z keeps its default. UsingDefaults puts the optional
    // z before the parameters, although 'Mode' and 'Aa' were declared earlier.
    expectCases({
        {"p.parse(1); {p.Results, p.UsingDefaults}",
         "{struct('a', 1, 'b', 2, 'Mode', 'slow'), {'b', 'Mode'}}"},
        {"p.parse(1, 7, 'MODE', 'x', 'mode', 'y'); {p.Results, p.UsingDefaults}",
         "{struct('a', 1, 'b', 7, 'Mode', 'y'), cell(1, 0)}"},
        {"inputs = {1, 'Mode', 'x'}; p.parse(inputs{:}); {p.Results.Mode, p.UsingDefaults}",
         "{'x', {'b'}}"},
        {"p.parse(1, 'a', 5, struct('B', 6)); [p.Results.a, p.Results.b]", "[5 6]"},
        {"p.KeepUnmatched = true; p.parse(1, 'z', 1, struct('y', 2), 'Z', 3); p.Unmatched",
         "struct('y', 2, 'z', 3)"},
        {"s = struct('y', {1, 2}); s(2).unset = 1; p.parse(1, s(1)); p.Unmatched",
         "struct('unset', [], 'y', 1)"},
        {"p.parse(1); p.Unmatched", "struct()"},
        {"p.addParamValue('Aa', 0); p.addOptional('z', 0); p.parse(1, 'B', 3); p.UsingDefaults",
         "{'z', 'Mode', 'Aa'}"},
    });
}

// One input can fail both as a value for 'b' and as a parameter name, so the parser must choose
// what to report. 'mode', 5 is a complete pair with a known name, hence the error is about 'Mode';
// 'Mod', 'x' matches no name, hence it is about 'b'. After the unmatched 'd', Results.Mode is 'x':
// pairs handled before the error keep their effect.
TEST_F(InputParserTest, ShowsTheErrorThatSaysMost) {
    expectCases({
        {"p.parse()", raises("KORVEX:minrhs", "Not enough input arguments.")},
        // Before a complete pair, the input was most likely meant for the optional argument.
        {"p.parse(1, 'x')",
         refuses("ArgumentFailedValidation", "'b' failed validation isnumeric.")},
        {"p.parse(1, 'Mod', 'x')", refuses("ArgumentFailedValidation", "'b'")},
        {"p.parse(1, struct('Mode', 'x'), 7)", refuses("ArgumentFailedValidation", "'b'")},
        {"p.parse(1, 'mode', 5)", refuses("ArgumentFailedValidation", "'Mode'")},
        {"p.parse(1, 'Mode', 'x', 'd', 6)", refuses("UnmatchedParameter", "Argument 'd' did not")},
        {"p.Results.Mode", "'x'"},
        {"p.parse(1, 'Mode', 'x', 7)", refuses("MustBeChar")},
        {"p.parse(1, 2, 'MODE')", refuses("ParamMissingValue", "'Mode'")},
        {"p.parse(1, 2, struct('Mode', {'x', 'y'}))", refuses("StructureMustBeScalar")},
        {"p.StructExpand = false; p.parse(1, 2, struct('Mode', 'x'))", refuses("MustBeChar")},
    });
}

// Without a validator, 'n' could take anything, so text is left for parameter names and structs
// are left to be expanded. A cell is accepted as the value, and so is a struct once StructExpand
// is off.
TEST_F(InputParserTest, AnOptionalWithoutValidatorLeavesTextAndStructs) {
    run("q = inputParser; q.addOptional('n', 0); q.addParamValue('k', 0);");
    expectCases({
        {"q.parse('k', 1); q.Results", "struct('k', 1, 'n', 0)"},
        {"q.parse({1}); q.Results.n", "{1}"},
        {"q.parse('%s')", refuses("ArgumentFailedDefaultValidation", "Argument '%s' is a string")},
        {"q.parse(struct('x', 1))", refuses("ArgumentFailedDefaultValidation", "is a struct")},
        // An object must not vanish as a struct without fields would.
        {"q.parse(containers.Map)", refuses("ArgumentFailedDefaultValidation")},
        {"q.StructExpand = false; q.parse(struct('x', 1)); q.Results.n", "struct('x', 1)"},
    });
}

TEST_F(InputParserTest, JudgesWhatValidatorsDo) {
    // The first validator returns its input, so each answer is itself the result to be judged. The
    // second returns nothing and is judged by whether it raises an error.
    run("q = inputParser; q.addRequired('answer', @(x) x);"
        "q.addOptional('n', 1, @(x) validateattributes(x, {'numeric'}, {'positive'}));");
    // None of these counts as true. [1 1] is refused because it is not a scalar, though all its
    // elements are nonzero.
    for (const std::string answer : {"0", "-1", "NaN", "[1 1]", "[]", "{1}", "sparse(0)"}) {
        expectCases({{"q.parse(" + answer + ")", refuses("ArgumentFailedValidation", "@(x)")}});
    }
    // 'y' passes as a character with a nonzero code. In the last case 'n' first fails its
    // validator and is then read as a name, and that discarded error must not show up in lasterr.
    expectCases({
        {"q.parse('y', 3); q.parse(true); q.parse(int8(2), 4); q.Results.n", "4"},
        {"q.parse(1, -3)",
         raises("KORVEX:expectedPositive",
                "Argument 'n' failed validation with error:\nExpected input to be positive.")},
        {"lasterr('untouched'); q.parse(1, 'n', 2); lasterr", "'untouched'"},
    });
}

// The validator adds eighty declarations and switches case sensitivity while parse is still at
// work on the same parser. The input 2 must then reach o1, an argument that did not exist when
// parse began.
TEST_F(InputParserTest, AValidatorMayChangeItsOwnParser) {
    writeFile("meddle.k", R"(function meddle(p)
        for i = 1:40
            p.addOptional(sprintf('o%d', i), i);
            p.addParamValue(sprintf('extra%d', i), i);
        end
        p.CaseSensitive = true;
    )");
    // The parser is passed inside a cell, which is why meddle gets x{1}. Results then holds the
    // parser itself, until parse() without inputs puts the default 0 back in 'first'.
    expectCases({
        {"q = inputParser; q.addOptional('first', 0, @(x) meddle(x{1}));"
         "q.parse({q}, 2); [q.Results.o1, q.Results.extra40]",
         "[2 40]"},
        // This also ends the parser's hold on itself.
        {"q.parse(); q.Results.o1", "1"},
    });
}

// Once case counts, 'mode' can stand beside 'Mode', and upper case sorts first. Switching back is
// refused while both are declared, because they would then be the same name.
TEST_F(InputParserTest, SwitchesCaseSensitivity) {
    expectCases({
        {"p.CaseSensitive = true; p.addParamValue('mode', 0); p.Parameters",
         "{'Mode', 'a', 'b', 'mode'}"},
        {"p.parse(1, 2, 'mode', 5); p.Results",
         "struct('Mode', 'slow', 'a', 1, 'b', 2, 'mode', 5)"},
        {"p.parse(1, 2, 'MODE', 5)", refuses("UnmatchedParameter")},
        {"p.CaseSensitive = false", refuses("CaseSensitiveSwitch")},
        {"q = p.createCopy; {q.CaseSensitive, q.Parameters}", "{true, p.Parameters}"},
    });
}

// The copy is made after a parse, so it must take over the results as well as the settings and
// declarations. Parsing 5 with q then leaves p.Results.a at 1, and the name added to q is missing
// from p. The refused 'Mode' shows that validators are copied too.
TEST_F(InputParserTest, ACopyIsIndependent) {
    run("p.KeepUnmatched = true; p.FunctionName = 'f'; p.parse(1, 'x', 9); q = createCopy(p);");
    expectCases({
        {"{q.Results, q.UsingDefaults, q.Unmatched, q.KeepUnmatched, q.FunctionName}",
         "{p.Results, {'b', 'Mode'}, struct('x', 9), true, 'f'}"},
        {"q.addParamValue('only', 0); q.parse(5); {q.Results.a, p.Results.a, p.Parameters}",
         "{5, 1, {'a', 'b', 'Mode'}}"},
        {"q.parse(1, 'Mode', 5)", refuses("ArgumentFailedValidation")},
        {"p.createCopy().Results.a", "1"},
    });
}

TEST_F(InputParserTest, ACopyHasWhatNoPropertyShows) {
    // The name is declared, although its declaration failed and no kind of argument holds it.
    run("r = inputParser; try, r.addRequired('1abc'), catch, end; s = r.createCopy();");
    // Both parsers must accept '1abc' as a name and give equal results, so the copy has to carry
    // the declared names themselves and not just the arguments of each kind. '1ABC' is refused
    // because the names differ in case alone.
    expectCases({
        {"{s.Parameters, r.Parameters}", "{{'1abc'}, {'1abc'}}"},
        {"s.parse('1abc', 3); r.parse('1abc', 3); {fieldnames(s.Results), isequal(s.Results, "
         "r.Results)}",
         "{{'1abc'}, true}"},
        {"s.addOptional('1ABC', 0)", refuses("ParamAlreadyExists")},
    });
}

TEST_F(InputParserTest, ErrorsNameTheFunction) {
    // Uses the printed report of a whole run, since the function name is to show up there. No
    // argument is declared, so the input 1 makes parse fail for any name.
    const auto reportFor = [](const std::string& name) {
        const std::string code = "p = inputParser; p.FunctionName = '" + name + "'; p.parse(1)";
        return runKorvex({"-e", code}).errors;
    };
    EXPECT_THAT(reportFor("resample"), testing::HasSubstr("resample"));
    // A name that cannot be a function name, here for its leading underscore, must give the same
    // report as no name at all.
    EXPECT_EQ(reportFor("_resample"), reportFor(""));
}

}  // namespace
}  // namespace korvex::test
