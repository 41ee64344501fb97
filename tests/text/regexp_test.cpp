// The arguments, options and outputs of regexp, regexpi, regexprep and regexptranslate.
#include "support/k_test.h"

namespace korvex::test {
namespace {

using Regexp = KTest;

constexpr const char* invalidInputs = "KORVEX:REGEXP:invalidInputs";
// This identifier also covers options that repeat or contradict each other, not only a wrong
// number of outputs.
constexpr const char* invalidOutputs = "KORVEX:REGEXP:invalidOutputs";

/// All seven outputs of regexp, in a cell.
std::string allOutputs(const std::string& arguments) {
    // The arguments are pasted in as K code, so texts need their own quotes. The cell comes last
    // because its value is what a case compares.
    return "[s, e, x, m, t, n, p] = regexp(" + arguments + "); {s, e, x, m, t, n, p}";
}

// In 'a12,b' the second match has no digits. Its extents are [5 5; 5 4], where an end before the
// start marks an empty range, its token is '' and its name holds []. 'once' removes the outer
// cells. Outputs named by options come first, in the order given, and the remaining ones follow in
// their usual order: split, end, then start and extents.
TEST_F(Regexp, BuildsEveryOutput) {
    run(R"(pattern = '(?<key>[a-z])(?<digits>\d+)?';)");
    expectCases({
        {allOutputs("'a12,b', pattern"),
         "{[1 5], [3 5], {[1 1; 2 3], [5 5; 5 4]}, {'a12', 'b'}, {{'a', '12'}, {'b', ''}}, "
         "struct('key', {'a', 'b'}, 'digits', {'12', []}), {'', ',', ''}}"},
        {allOutputs("'-a12,b', pattern, 'once'"),
         "{2, 4, [2 2; 3 4], 'a12', {'a', '12'}, struct('key', 'a', 'digits', '12'), {'-', ',b'}}"},
        {allOutputs("'--', pattern"),
         "{[], [], {}, {}, {}, struct('key', {}, 'digits', {}), {'--'}}"},
        {allOutputs("'', pattern, 'once'"),
         "{[], [], {}, '', {}, struct('key', {}, 'digits', {}), {''}}"},
        {allOutputs("'ab', 'b'"), "{2, 2, {[]}, {'b'}, {cell(1, 0)}, struct(), {'a', ''}}"},
        {"[a, b, c, d] = regexp('a,b', ',', 'SPLIT', 'end'); {a, b, c, d}",
         "{{'a', 'b'}, 2, 2, {[]}}"},
    });
}

// Cells of equal length pair by position, even a row with a column, and one text or pattern serves
// for many. A one-element cell still gives a cell: {1}, not 1. Empty elements made by cell(1, 2)
// are searched as empty texts.
TEST_F(Regexp, PairsTextsWithPatterns) {
    expectCases({
        {"regexp({'ab'; 'bb'}, 'b')", "{2; [1 2]}"},
        {"regexp('ab', {'a', 'b'})", "{1, 2}"},
        {"regexp({'ab', 'cd'}, {'b'; 'c'})", "{2; 1}"},
        {"{regexp({'ab'}, 'a'), regexp('ab', {'a'})}", "{{1}, {1}}"},
        {"{regexp({}, 'a'), regexp('a', cell(1, 0))}", "{{}, cell(1, 0)}"},
        {"regexp(cell(1, 2), 'a', 'split')", "{{''}, {''}}"},
        {"regexp({'a', 'b'}, {'a', 'b', 'c'})", raises("KORVEX:REGEXP:vectorization", "strings")},
        {"regexp(['a'; 'b'], 'a')", raises(invalidInputs, "The first argument (STRING)")},
        {"regexp('a', 1)", raises(invalidInputs, "The second argument (PATTERN)")},
        {"regexpi({1}, 'a')", raises(invalidInputs, "All cells for regexpi must be strings.")},
    });
}

// By default the dot matches a newline, and ^ and $ hold only at the ends of the whole text, which
// is why '^.$' finds nothing in lines. With 'freespacing' the blank and everything from # on are
// skipped, so 'a b#c' means ab.
TEST_F(Regexp, OptionsChangeTheMatching) {
    run("lines = ['a' 10 'b'];");
    expectCases({
        {"{regexp('Éé', 'é'), regexp('Éé', 'é', 'ignorecase')}", "{2, [1 2]}"},
        {"{regexpi('Aa', 'a'), regexpi('Aa', 'a', 'matchcase')}", "{[1 2], 2}"},
        {"{regexp(lines, '.'), regexp(lines, '.', 'dotexceptnewline')}", "{[1 2 3], [1 3]}"},
        {"{regexp(lines, '^.$'), regexp(lines, '^.$', 'lineanchors')}", "{[], [1 3]}"},
        {"{regexp('ab', 'a b#c'), regexp('ab', 'a b#c', 'freespacing')}", "{[], 1}"},
        {"regexp('ab', '^a.', 'all', 'dotall', 'stringanchors', 'literalspacing', 'nowarnings', "
         "'evaluation')",
         "1"},
        {"regexp('a', '(?<n>a)', 'dump');", printsPart("token 1 is named n")},
        {"regexprep('a', 'a', 'x$0', 'dump');",
         prints("Replacement\n    text 'x'\n    token '$0'\n")},
    });
}

// Option names ignore case but must be complete, and the message shows them in lower case. Some
// belong to one function only: 'preservecase' is refused by regexp and 'match' by regexprep.
// 'start' fails after 'match' because the call has just one output to fill.
TEST_F(Regexp, RefusesBadOptions) {
    expectCases({
        {"regexp('a', 'a', 'Onc')", raises(invalidInputs, "Invalid option for regexp: onc.")},
        {"regexp('a', 'a', 'preservecase')", raises(invalidInputs)},
        {"regexp('a', 'a', 1)", raises(invalidInputs, "must be numeric or strings")},
        {"regexp('a', 'a', 'once', 'once')", raises(invalidOutputs, "'once' option may only")},
        {"regexp('a', 'a', 'end', 'end')", raises(invalidOutputs, "'end' option may only")},
        {"regexp('a', 'a', 'once', 'all')",
         raises(invalidOutputs, "The 'all' option may not be used in conjunction with the 'once'")},
        {"regexp('a', 'a', 'match', 'start')", raises(invalidOutputs, "specified for 'start'")},
        {"regexprep('a', 'a', 'b', 'match')", raises(invalidInputs)},
        {"regexprep('a', 'a', 'b', [])", raises(invalidInputs)},
        {"regexprep('a', 'a', 'b', 'once', 2)",
         raises(invalidOutputs, "The 'Nth occurrence' option may not be used in conjunction")},
        {"regexprep('a', 'a', 'b', 'preservecase', 'ignorecase')", raises(invalidOutputs)},
        {"regexprep('a', 'a', 'b', -1)", raises("KORVEX:outOfRange")},
        {"regexprep('a', 'a', 'b', NaN)", raises("KORVEX:outOfRange")},
        {"regexprep('a', 'a', 'b', 'tokenize')", warns("KORVEX:REGEXP:deprecated", "'b'")},
    });
}

TEST_F(Regexp, WarnsOnceOfNamesBeyondAscii) {
    constexpr const char* call = R"(s = regexp({'aa', 'bb'}, '(?<é>.)\k<é>', 'names');)";
    const std::string warnings = errorOutputOf(call);
    EXPECT_NE(warnings.find("Non-ASCII"), warnings.npos);
    // Equal first and last places mean that the warning appears once for the two texts. The check
    // before it is needed, since both searches would also agree if they found nothing.
    EXPECT_EQ(warnings.find("Non-ASCII"), warnings.rfind("Non-ASCII"));
    expectCases({
        {std::string(call) + "fieldnames(s{2})",
         warns("KORVEX:REGEXP:multibyteCharacters", "{'é'}")},
        {"regexprep('ab', '(?<é>a)', '[$<é>]')", "'[a]b'"},
    });
}

// The users' own groups have names like _alias_0_ beside é, and each must keep its own text:
// $<é>$<_alias_0_> gives 'ba'. A reference to _alias_0_ without a group of that name must fail,
// with or without é in the pattern.
TEST_F(Regexp, NamesBeyondAsciiTakeNoNameOfTheUsers) {
    expectCases({
        {R"(regexp('ab', '(?<_alias_0_>a)(?<é>b)', 'tokens'))", "{{'a', 'b'}}"},
        {R"(regexp('abc', '(?<_alias1_0_>a)(?<_alias_0_>b)(?<é>c)', 'tokens'))",
         "{{'a', 'b', 'c'}}"},
        {R"(regexprep('ab', '(?<_alias_0_>a)(?<é>b)', '$<é>$<_alias_0_>'))", "'ba'"},
        {R"(regexp('aa', '(?<é>a)\k<_alias_0_>', 'match'))", raises("KORVEX:REGEXP:badPattern")},
        {R"(regexp('aa', '(?<x>a)\k<_alias_0_>', 'match'))", raises("KORVEX:REGEXP:badPattern")},
    });
}

// Each pattern works on the result of the one before: 'abc' becomes '1bc', and then '1b' gives
// '2c'. One pattern with two replacements also runs twice, so 'aa' becomes '1a' and then '12'. An
// occurrence beyond the last match changes nothing, while -0.5 replaces them all. 'preservecase'
// matches in any case and follows the case of the match; for the mixed cAT the replacement stays
// as written.
TEST_F(Regexp, ReplacesInSequence) {
    expectCases({
        {"regexprep({'abc'; ''}, 'b', 'X')", "{'aXc'; ''}"},
        {"regexprep('abc', {'a', '1b'}, {'1', '2'})", "'2c'"},
        {"regexprep('abc', {'a', 'b'}, 'Z')", "'ZZc'"},
        {"regexprep('aa', 'a', {'1', '2'}, 'once')", "'12'"},
        {"{regexprep('abc', {}, 'x'), regexprep('abc', 'a', {})}", "{'abc', 'abc'}"},
        {"f = @(n) regexprep('aaa', 'a', 'b', n); {f(2), f(4), f(-0.5)}", "{'aba', 'aaa', 'bbb'}"},
        {"regexprep('cat Cat CAT cAT', 'cat', 'dOg', 'preservecase')", "'dog Dog DOG dOg'"},
        {"regexprep('a', {'a', 'b', 'c'}, {'1', '2'})",
         raises("KORVEX:REGEXP:vectorization", "Multiple replace strings and patterns")},
        {"regexprep('a', 'a', 1)", raises(invalidInputs, "The third argument (REPLACE)")},
    });
}

// The escaped characters 1 to 200 must match themselves literally; the x in front shows that the
// match is exactly t and not the whole text. As a wildcard only the star is translated, while the
// dot and the question mark are escaped.
TEST_F(Regexp, TranslatesTextIntoPatterns) {
    expectCases({
        {"regexptranslate('escape', 'a.b*')", R"('a\.b\*')"},
        {"t = char(1:200); regexp(['x' t], regexptranslate('escape', t), 'match')", "{t}"},
        {"regexptranslate('WILDCARD', {'*.k'; 'a?'})", R"({'.*\.k'; 'a\?'})"},
        {"regexptranslate('other', 'x')", raises(invalidInputs, "for regexptranslate: other.")},
        {"regexptranslate(1, 'x')", raises(invalidInputs, "Additional arguments")},
    });
}

}  // namespace
}  // namespace korvex::test
