// cellfun calls a handle to a builtin by a short loop of the host, and only where nothing asks
// for more than that loop does: one cell, a uniform output, no error handler.
#include "support/k_test.h"

namespace korvex::test {
namespace {

using Iteration = KTest;

// An anonymous function that calls the same builtin always takes the general way.
TEST_F(Iteration, AHandleToABuiltinGivesWhatAnAnonymousFunctionGives) {
    run("c = cell(1, 5); c{1} = 'ab'; c{2} = 2; c{4} = int8(3); c{5} = {1};");
    const std::vector<Code> oneArgument = {
        "cellfun($$, {1, 5, 7})",
        "cellfun($$, c, 'ErrorHandler', @(e, x) -e.index)",
        "cellfun($$, c, 'UniformOutput', false)",
        "cellfun($$, {1, 'a', 3}, 'ErrorHandler', @(e, x) 7)",
        "cellfun($$, {[], 1, 2})",
        "cellfun($$, {1, 2, 3}, 'ErrorHandler', @(e, x) e.index)",
        "[a, b] = cellfun($$, {1, 2, 3}); {a, b}",
        "cellfun($$, cell(0, 3))",
        "cellfun($$, {1, 2; 3, 4})",
    };
    expectBothWays({"@double", "@(x) double(x)"}, oneArgument);
    expectBothWays({"@numel", "@(x) numel(x)"}, oneArgument);
    expectBothWays({"@isempty", "@(x) isempty(x)"}, oneArgument);
    expectBothWays({"@error", "@(x) error(x)"}, oneArgument);
    expectBothWays({"@size", "@(x) size(x)"}, oneArgument);

    // Two cells or more never take the loop of one.
    expectBothWays({"@isequal", "@(varargin) isequal(varargin{:})"},
                   {
                       "cellfun($$, {1, 5, 7}, {1, 2, 7})",
                       "cellfun($$, {1, 5, 7}, {1, 2, 7}, {1, 5, 7})",
                       "cellfun($$, {'a', 'b'}, {'a', 'b'}, 'UniformOutput', false)",
                       "cellfun($$, c, c)",
                   });
    expectBothWays({"@strcmp", "@(a, b) strcmp(a, b)"},
                   {
                       "cellfun($$, {'a', 'b', 'c'}, {'a', 'x', 'c'})",
                       "cellfun($$, {'a', 1, 'c'}, {'a', 'b', 'c'})",
                   });
    expectBothWays({"@int8", "@(x, y) int8(x, y)"},
                   {"cellfun($$, {1, 2}, {3, 4}, 'ErrorHandler', @(e, x, y) x + y)"});

    // Two answers that the loop of one cell would get wrong, stated outright.
    expectCases({
        {"cellfun(@isequal, {1, 5, 7}, {1, 2, 7})", "[true false true]"},
        {"cellfun(@error, {'a', 'b', 'c'}, 'ErrorHandler', @(e, x) 7)", "[7 7 7]"},
    });
}

}  // namespace
}  // namespace korvex::test
