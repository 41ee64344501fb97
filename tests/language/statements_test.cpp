/*
 * Checks statements: control flow, caught errors, what is shown and kept in ans, the command form,
 * syntax errors, and very long or deeply nested code. Tables of K code do the work, some with
 * K-files written first. The last two tests belong together: a flat chain of any tested length
 * must work, while real nesting must end in an error before it uses up the stack.
 */
#include "support/k_test.h"

namespace korvex::test {
namespace {

class Statements : public KTest {};

std::string repeated(std::string_view text, int count) {
    // A count of zero or less gives an empty text.
    std::string result;
    while (count-- > 0) result += text;
    return result;
}

// A loop over a cell array hands out cells of one element, hence x{1}. An empty condition is false
// and so is one with any zero, which gives 'n' for [] and [1 0]; 'a' is 97 and counts as true.
// break and continue must also work from inside a try, and 1:Inf is walked without being built.
TEST_F(Statements, ControlFlow) {
    expectCases({
        {"r = ''; for x = {[], [1 0], 'a', 2}, if x{1} == 2, r = [r 'two']; "
         "elseif x{1}, r = [r 'y']; else r = [r 'n']; end, end, r",
         "'nnytwo'"},
        {"r = {}; for column = [1 2; 3 4], r{end + 1} = column; end, r", "{[1; 3], [2; 4]}"},
        {"r = []; for i = 1:Inf, if i == 2, continue, end, for j = 1:3, break, end, "
         "if i > 3, break, end, r = [r i]; end, r",
         "[1 3]"},
        {"n = 0; while 1, try, n = n + 1; if n == 3, break, end, catch, end, end, n", "3"},
        {"if {}, end", raises("KORVEX:badOperand")},
    });
}

// Errors raised by K code, by failed allocation and by parsing are all caught alike. An error
// raised in the catch part leaves the try. If the body succeeds, the name after catch is not set,
// which is why err is cleared first.
TEST_F(Statements, TryCatchesErrorsOfEveryOrigin) {
    expectCases({
        {"try, error('a:b', 'c'); r = 0; catch, e = lasterror; r = e.identifier; end, r", "'a:b'"},
        {"try, zeros(1e9, 1e9), end, lasterror.identifier", "'KORVEX:outOfMemory'"},
        {"try, eval('1 +'), end, lasterror.identifier", "'KORVEX:syntaxError'"},
        {"try, unknown, catch, error('x:y', 'z'), end", raises("x:y")},
        // A name alone on the catch line is the error; anything else there is a statement.
        {"try, error('a:b', 'x'); catch err, end, {err.identifier, err.message}", "{'a:b', 'x'}"},
        {"try\n error('c:d', 'y');\ncatch problem % why\n r = problem.message;\nend\nr", "'y'"},
        {"try, error('e:f', 'z'); catch e; r = e.identifier; end, r", "'e:f'"},
        {"try, error('e:f', 'z'); catch r = 4; end, r", "4"},
        {"clear err; try, r = 5; catch err, end, {r, isempty(who('err'))}", "{5, true}"},
    });
}

// An expression sets ans, but a variable's name alone does not: after x + 1; x; the answer is
// still 4. A list sets it once per value, so the last one stays. Storing into a field shows the
// whole variable.
TEST_F(Statements, ResultsAreShownAndNamed) {
    expectCases({
        {"x = 3; x + 1; x; ans", "4"},
        {"x = 1; y.f = 2; 3; [a, b] = size(x);", prints("")},
        {"total = 7", printsPart("total =")},
        {"y.f = 5", printsPart("y =")},
        {"c = {1, 2}; c{:}; ans", "2"},
    });
}

// The blanks decide: words -x passes a text, while a blank on both sides of the operator means
// arithmetic and a parenthesis means a call. Blanks and commas inside quotes or parentheses do not
// split a word, and quoted and plain parts that touch become one. If the name is a variable, the
// command form is an error and not a silent subtraction.
TEST_F(Statements, CommandForm) {
    writeFile("words.k", "function c = words(varargin)\nc = varargin;\n");
    expectCases({
        {"words data -ascii ../a*.k % comment", "{'data', '-ascii', '../a*.k'}"},
        {"words 'a b''c'd f(1, 2); ans", "{'a b''cd', 'f(1, 2)'}"},
        {"words +", "{'+'}"},
        {"words -x ...\n end", "{'-x', 'end'}"},
        {"words (1)", "{1}"},
        {"x = 3; x - 1", "2"},
        {"x -1", raises("KORVEX:variableAsCommand")},
    });
}

TEST_F(Statements, SyntaxErrorsNameTheirPlace) {
    const auto syntax = [](const char* part) { return raises("KORVEX:syntaxError", part); };
    writeFile("broken.k", "function broken\r\n\r\nx = (1 + ;\r\n");
    writeFile("twice.k", "function twice\nend\nfunction helper\nend\nfunction helper\nend\n");
    writeFile("pair.k", "function r = pair(x, x)\nr = x;\n");
    expectCases({
        {"broken", syntax("broken.k at line 3, column 10")},
        {"twice", syntax("twice.k at line 5, column 10: A function named 'helper' is defined "
                         "already, in line 3.")},
        {"pair(1, 2)", syntax("pair.k at line 1, column 22: The name 'x' stands twice")},
        {"f = @(a, b, a) a", syntax("column 13: The name 'a' stands twice")},
        {"ran = 1;\nx = 'open", syntax("line 2, column 5: This text has no closing quote")},
        {"ran", raises("KORVEX:undefinedName")},
        {"if 1\nx = 2;", syntax("'if' in line 1")},
        {"x = 1 2", syntax("column 7")},
        {"x = 3 # 4", syntax("'#'")},
        {"1 + x = 2", syntax("assigned")},
        {"break", syntax("loop")},
        {"end", syntax("'end'")},
        {"function f", syntax("K-files")},
        {repeated("n", 64) + " = 1", syntax("63")},
    });
}

// Parsing or evaluating one call deeper per operator would go 100000 levels down here. The odd
// number of transposes turns the row into a column, and squaring three times makes 2 into 2^8 =
// 256.
TEST_F(Statements, AFlatChainOfOperatorsIsNoNesting) {
    constexpr int terms = 100'000;
    expectCases({
        {"1" + repeated(" + 1", terms - 1), std::to_string(terms)},
        {"x = 2" + repeated(" - 1 + 1", terms / 2) + "; x", "2"},
        {"1 + 2 * 3 * 4 - 5 + 6 / 2 / 3 <= 23 - 1 - 1 & 1 | 0 | 0", "true"},
        {"2" + repeated(" ^ 1", terms), "2"},
        {"a = [1 2]; a" + repeated("'", terms + 1) + repeated(".^2", 3), "[1; 256]"},
        {"1" + repeated(" && 1", terms) + " && 0 && unknown", "false"},
        {"0" + repeated(" || 0", terms) + " || 1 || unknown", "true"},
    });
}

TEST_F(Statements, DepthIsAnErrorNotACrash) {
    constexpr int deep = 100'000;
    // Two limits are at work: this one stops the parser, the next one stops evaluation. A long
    // chain of fields parses as flat text and fails only when it is stored.
    const auto tooDeep = raises("KORVEX:syntaxError", "too deeply");
    const auto runaway = raises("KORVEX:recursionLimit");
    // Every call sits inside 150 open brackets, so the stack fills much faster than the number of
    // calls shows; the limit must allow for that as well.
    writeFile("forever.k", "function x = forever\nx = " + repeated("[1 + ", 150) + "forever" +
                               repeated("]", 150) + ";");
    // nest(n) needs exactly n calls, which puts 500 and 501 on either side of the limit.
    writeFile("nest.k", "function n = nest(n)\nif n > 1, n = nest(n - 1) + 1; end");
#ifndef __SANITIZE_ADDRESS__
    // The address sanitizer's frames are too large for 500 calls in the stack.
    expectCases({
        {"nest(500)", "500"},
        {"nest(501)", raises("KORVEX:recursionLimit", "The limit of 500 nested calls")},
        // Evaluated code is part of the call that evaluates it.
        {"eval('nest(500)')", "500"},
        {"eval('nest(501)')", runaway},
    });
#endif
    // Nested cells can be built to any of these depths, but comparing them descends level by level
    // and must report the limit. In the last row each function holds the one before it, so clear
    // must release a chain of 100000 without a nested call for each.
    expectCases({
        {repeated("(", deep), tooDeep},
        {repeated("-", deep) + "1", tooDeep},
        {"a = 1; a" + repeated("(1)'", deep), tooDeep},
        {repeated("if 1, ", deep), tooDeep},
        {"s" + repeated(".f", deep) + " = 1;", runaway},
        {"forever", runaway},
        {"code = 'eval(code)'; eval(code)", runaway},
        {"f = @(f) cellfun(f, {f}); f(f)", runaway},
        {"c = {}; for i = 1:1e5, c = {c}; end, isequal(c, c)", runaway},
        {"for i = 1:1e5, f = @() f; end, clear f c, 1", "1"},
    });
}

}  // namespace
}  // namespace korvex::test
