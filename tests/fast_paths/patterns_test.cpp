// regexp tries a long text in windows of starting places, which it keeps from one match to the
// next, tries a window again place by place when one needs many steps, and enters compiled
// machine code directly where the options allow. A pattern that begins with (*NO_JIT) takes none
// of these ways: it is searched whole, by the interpreter.
#include "support/k_test.h"

namespace korvex::test {
namespace {

class PatternWays : public KTest {
protected:
    PatternWays() { threshold_ = numberOf("feature('RegexpInlineThreshold')"); }
    ~PatternWays() override {
        run("feature('RegexpInlineThreshold', " + std::to_string(threshold_) + ");");
    }

    /// Texts with something to find at and around the edges of the first windows, and one place
    /// that needs many steps at the last place of a window.
    void makeTexts() {
        run("dashes = @(n) char(45 + zeros(1, n)); costly = [char(97 + zeros(1, 14)) 'c'];");
        run("texts = {};");
        for (const int length :
             {0, 1, 5, 1009, 1010, 1022, 1023, 1024, 1025, 2047, 2048, 3071, 3072, 3073, 7000}) {
            const std::string n = std::to_string(length);
            run("texts{end + 1} = [dashes(" + n + ") 'ab1 ab22-b'];");
            run("texts{end + 1} = [dashes(" + n + ") costly dashes(3) costly 'ab1'];");
            run("texts{end + 1} = [dashes(" + n + ") 'x' dashes(" + n + ") 'Ab'];");
        }
        // Matches close together, so that many fall in one window.
        run("u = ''; for k = 1:700, u = [u 'ab22 -']; end; texts{end + 1} = u;");
    }

private:
    double threshold_ = 0;
};

TEST_F(PatternWays, WindowsAndMachineCodeFindWhatAWholeSearchFinds) {
    makeTexts();
    const std::vector<Code> codes = {
        "r = {}; for i = 1:numel(texts), [m, s, e, t] = regexp(texts{i}, $$, 'match', 'start', "
        "'end', 'tokens'); r{i} = {m, s, e, t}; end; r",
        "r = {}; for i = 1:numel(texts), r{i} = regexp(texts{i}, $$, 'once', 'match'); end; r",
        "r = {}; for i = 1:numel(texts), r{i} = regexp(texts{i}, $$, 'split'); end; r",
        "r = {}; for i = 1:numel(texts), r{i} = regexpi(texts{i}, $$, 'start'); end; r",
        "r = {}; for i = 1:numel(texts), r{i} = regexprep(texts{i}, $$, '<$0>'); end; r",
        "regexp(texts, $$, 'match')",
    };
    // Without machine code, and with it from the first search on.
    for (const char* threshold : {"2e9", "0"}) {
        run(std::string("feature('RegexpInlineThreshold', ") + threshold + ");");
        for (const char* pattern : {"(?:a|aa)+b|c", R"(ab\d*)", "(a|b)+b", "-a|c-", R"(\<ab)",
                                    "(?<=-)a+", "x", "[^-]+", "(?i)AB", R"((a)(b)?(\d)*)"}) {
            SCOPED_TRACE(std::string(pattern) + " after a threshold of " + threshold);
            run("p = " + literal(pattern) + ";");
            expectBothWays({"p", "['(*NO_JIT)' p]"}, codes);
        }
    }
    const std::string costly = "[char(97 + zeros(1, 14)) 'c']";
    expectCases({
        {"regexp(" + costly + ", '(?:a|aa)+b|c', 'match')", "{'c'}"},
        {"regexp([dashes(1009) " + costly + "], '(?:a|aa)+b|c', 'start')", "1024"},
    });
}

// A computed pattern is matched where the search stands, also when its own program was compiled
// to machine code by an earlier search: the same pattern in a group of its own never was.
TEST_F(PatternWays, ComputedPatternsStayAnchoredInMachineCode) {
    run("feature('RegexpInlineThreshold', 0); long = char(45 + zeros(1, 5000));");
    for (const char* pattern : {"ab", "b", "a|b", R"(\w+)", "b+"}) {
        SCOPED_TRACE(pattern);
        const std::string inner = literal(pattern);
        run("regexp(long, " + inner + "); regexp('x', " + inner + ");");
        expectBothWays({pattern, std::string("(?:") + pattern + ")"},
                       {
                           "regexp('zab xab', '(??{''$$''})', 'match')",
                           "regexp('zab xab', 'z(??{''$$''})', 'start')",
                           "regexprep('zab xab', '(??{''$$''})', '<$0>')",
                       });
    }
    expectCases({{"regexp('zab', '(??{''ab''})', 'start')", "2"}});
}

}  // namespace
}  // namespace korvex::test
