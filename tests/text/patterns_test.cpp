// The dialect of patterns and replacements, and the engine's limits.
#include <chrono>
#include <string>
#include <thread>

#include <gmock/gmock.h>

#include "korvex/regex.h"

#include "support/k_test.h"

namespace korvex::test {
namespace {

using testing::HasSubstr;
using Patterns = KTest;

constexpr const char* badPattern = "KORVEX:REGEXP:badPattern";

TEST_F(Patterns, HaveWordEdgesAndAsciiDigits) {
    run("m = @(text, pattern) regexp(text, pattern, 'match');");
    expectCases({
        {R"(m('éa bé', '\<.|.\>'))", "{'é', 'a', 'b', 'é'}"},
        {R"({m('1٢', '\d'), m('1٢', '[\d]'), m('1٢', '\D'), m('1٢', '[\D]')})",
         "{{'1'}, {'1'}, {'٢'}, {'٢'}}"},
        {R"(m('+5-,', '[+-\d]+'))", "{'+5-'}"},
        {R"(m([4 '7@'], '[\x4\d]+'))", "{[4 '7']}"},
        {R"(m('ab', '(?J)(?<n>a)|(?<n>b)'))", "{'a', 'b'}"},
        {R"(regexp('ab', '(?J)(?<n>a)|(?<n>b)', 'names'))", "struct('n', {'a', 'b'})"},
        {"regexp('abc', '((a)(?:b))(c)', 'tokens', 'once')", "{'ab', 'a', 'c'}"},
    });
}

TEST_F(Patterns, OwnSyntaxIsInertWhereItIsQuoted) {
    run("m = @(text, pattern) regexp(text, pattern, 'match', 'once');");
    expectCases({
        {R"(m('\d\<', '\\d\Q\<\E'))", R"('\d\<')"},
        {R"(m('<](?{1', '[]\<[:digit:](?{]+'))", "'<](?{1'"},
        {R"(m('a1', 'a(?#[(?{)\d'))", "'a1'"},
        {R"(m('a#b', ['(?x: a # (?{' 10 ')#(??{''b''})']))", "'a#b'"},
    });
}

TEST_F(Patterns, NeverMatchTheEmptyText) {
    expectCases({
        {"regexp('baab', 'a*', 'match')", "{'aa'}"},
        {"{regexp('ab', ''), regexp('ab', '^|$'), regexp('ab', '|b')}", "{[], [], 2}"},
        {"regexprep('abc', 'x*', '-')", "'abc'"},
    });
}

TEST_F(Patterns, ReplacementsTakeTokensAndEscapes) {
    run("r = @(replacement) regexprep('ab', '(?<n>a)(x)?', replacement);");
    expectCases({
        {"r('<$0|$1|$2|$<n>>')", "'<a|a||a>b'"},
        {"r('$10 $5 $<m> $ $<')", "'a0 $5 $<m> $ $<b'"},
        {R"(r('\t\x41\x{3a9}\$1\\$1'))", R"([9 'AΩ$1\ab'])"},
        {R"(r('\q\x{12345}\'))", R"('\q\x{12345}\b')"},
        {"regexprep('abcdefghij', '(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)', '$10$1')", "'ja'"},
        {R"(regexprep('$0\n', '.+', '[$0]'))", R"('[$0\n]')"},
    });
}

TEST_F(Patterns, FaultsAreReportedAtTheirPlace) {
    expectCases({
        {R"(regexp('', '\d\<x**'))", raises(badPattern, R"(character 7 of '\d\<x**')")},
        {"regexp('a', '(%s')", raises(badPattern, "the end of '(%s': missing closing parenthesis")},
        {"regexp('a', '(?C1)a')", raises(badPattern)},
        {"regexp('a', '(*UTF)a')", raises(badPattern)},
        {"regexp('a', '(?{x = 1)')", raises(badPattern, "never closed")},
        {"regexp('a', '(?{x = 1}a)')", raises(badPattern, "character 10")},
        {"regexprep('a', 'a', '${x')", raises(badPattern, "never closed")},
    });
}

TEST_F(Patterns, WarningsMarkTheirPlace) {
    // The second time, the pattern comes from the cache.
    for (int time = 0; time < 2; ++time) {
        EXPECT_THAT(errorOutputOf("regexp('a', ['é' 9 '{'], 'warnings');"),
                    HasSubstr("\n\té {\n\t  |\n"));
    }
    expectCases({
        {"regexp('a{', 'a{')", "1"},
        {R"(regexp('aaA', 'a{1,}\x{41}\p{L}?', 'warnings'))", "1"},
        {"regexprep('a', 'a', '5$', 'warnings')", warns("KORVEX:REGEXP:parser", "'5$'")},
    });
}

TEST_F(Patterns, LongMatchesSucceedAndExplosiveOnesFail) {
    expectCases({
        {"regexp(char(97 + zeros(1, 1e6)), '^(a|b)*$', 'end')", "1e6"},
        {"regexp([char(97 + zeros(1, 50)) '!'], '(a+)+$')", raises("KORVEX:REGEXP:matchLimit")},
        {"regexp([char(97 + zeros(1, 5000)) '!'], '(a+)+$')", raises("KORVEX:REGEXP:matchLimit")},
        // Each place takes few steps, but the places together take too many, or too long.
        {"regexp(char(97 + zeros(1, 2e4)), '(a|b)*[cd]')", raises("KORVEX:REGEXP:matchLimit")},
        {"regexp(char(97 + zeros(1, 3e5)), '(?=(a+))a*b')", raises("KORVEX:REGEXP:matchLimit")},
        // Each of these takes most of what its text allows; a text given again is a search anew.
        {"t = [char(97 + zeros(1, 4500)) '!xc']; regexp({t, t}, '(a|b)*[cd]', 'once', 'tokens')",
         "{{''}, {''}}"},
    });
    // Long texts with many matches never meet the limit, also where each match takes many steps.
    run("blocks = char(97 + zeros(1, 1e7)); t = blocks; t(100:100:end) = 'b';"
        "blocks(5000:5000:end) = 'b';");
    expectCases({
        {"numel(regexp(t, '(?=(a+))a*b'))", "1e5"},
        {"[s, e] = regexp(blocks, '(a|c)+b'); {numel(s), s(2), e(end)}", "{2000, 5001, 1e7}"},
    });
}

// A long text is searched piece by piece.
TEST_F(Patterns, LongSearchesMissNothing) {
    const RE_Tree pattern("xyz");
    RE_Results results;
    for (std::size_t place = 2040; place < 2056; ++place) {
        ASSERT_TRUE(pattern.match(std::u16string(place, u'-') + u"xyz-", 0, results));
        EXPECT_EQ(results.whole().offset, place);
    }
    EXPECT_FALSE(RE_Tree(R"(\Gx|y)").match(std::u16string(4096, u'-') + u"x"));
    expectCases({
        // This match needs more steps than a place gets while it shares them with others.
        {"[s, e] = regexp([char(45 + zeros(1, 5000)) char(97 + zeros(1, 1e5)) 'c'], '(a|b)*c'); "
         "[s e]",
         "[5001 105001]"},
        {"n = 0; regexp(['-' char(97 + zeros(1, 1e5)) 'c'], '-(?{n = n + 1;})(a|b)*c'); n", "1"},
    });
}

// Each place stays within the step limit, but all of them together would take hours.
// Starts alone take a quicker way, which must find what the search for tokens finds.
TEST_F(Patterns, StartsAloneAgreeWithTheSearchForTokens) {
    run("t = [char(45 + zeros(1, 3000)) 'ab1 ab22 ' char(97 + zeros(1, 2000)) 'b ab'];");
    // Matches close together, across the ends of the pieces that a long search is cut into, and
    // then one that takes many steps.
    run("u = ''; for k = 1:1000, u = [u 'ab22 -']; end; u = [u char(97 + zeros(1, 2000)) 'b "
        "ab1'];");
    for (const std::string text : {"t", "u"}) {
        for (const std::string pattern :
             {R"(ab\d*)", R"(\Gab|-)", "^-|b$", "(a|b)+b", "(?<=a)b", "x"}) {
            const std::string starts = "regexp(" + text + ", '" + pattern + "'";
            expectCases({
                {"[e, s] = " + starts + ", 'tokenextents', 'start'); s", starts + ")"},
                {"[e, s] = " + starts + ", 'tokenextents', 'start', 'once'); s",
                 starts + ", 'once')"},
            });
        }
    }
    expectCases({
        {"[e, s] = regexp({t, '', 'b'}, 'b', 'tokenextents', 'start'); s",
         "regexp({t, '', 'b'}, 'b')"},
        {R"(regexp(u, 'ab\d*'))", "[1:6:5995, 8000, 8003]"},
        {"regexp(u, '(a|b)+b')", "[1:6:5995, 6001, 8003]"},
    });
    for (const char* options : {"", ", 'tokens'"}) {
        expectCases({
            {std::string("regexp('ab', '(?=a\\Kb)'") + options + ")", raises(badPattern)},
            {std::string("regexp(char(97 + zeros(1, 2e4)), '(a|b)*[cd]'") + options + ")",
             raises("KORVEX:REGEXP:matchLimit")},
        });
    }
}

TEST_F(Patterns, SlowSearchesCanBeInterrupted) {
    run("slow = char(97 + zeros(1, 1e6)); late = [char(45 + zeros(1, 2e6)) slow];");
    const std::string initial = std::to_string(RE_Tree::inlineThreshold);
    const utInterruptMode mode(utInterruptMode::Enabled);
    for (const char* code : {
             "regexp(late, '(a|b)*[cd]');",
             "regexp(slow, '(a|b)*[cd](?{1;})');",
             "feature('RegexpInlineThreshold', 2e9); regexprep(slow, '(a|b)*[ef]', '');",
         }) {
        const std::jthread user([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            utInterruptState::SetInterruptPending(true);
        });
        EXPECT_THROW(run(code), Vantrel::System::InterruptException) << code;
    }
    run("feature('RegexpInlineThreshold', " + initial + ");");
}

TEST_F(Patterns, TheInlineThresholdIsNeverNegative) {
    const int initial = RE_Tree::inlineThreshold;
    expectCases({
        {"feature('RegexpInlineThreshold', -5);", warns("KORVEX:REGEXP:parser")},
        {"feature('RegexpInlineThreshold')", "0"},
    });
    EXPECT_EQ(RE_Tree::inlineThreshold, 0);
    run("feature('RegexpInlineThreshold', " + std::to_string(initial) + ");");
    EXPECT_EQ(RE_Tree::inlineThreshold, initial);
}

}  // namespace
}  // namespace korvex::test
