/*
 * Checks the functions that K offers for making, measuring and comparing arrays, for evaluating
 * code and for clearing variables. Each test is one table, with refusals listed beside the results
 * they border on. The last test keeps its variables from row to row.
 */
#include "support/k_test.h"

namespace korvex::test {
namespace {

class HostFunctions : public KTest {};

// A negative size counts as 0, but a fraction or NaN is refused. In the sparse call, two values
// fall on row 1, column 2 and are added: 3 + 5 = 8. The size 361 by 6387376756824637 has 2^61 + 5
// elements; at 8 bytes each, a 64-bit byte count would wrap around to 40, so the check must come
// before the multiplication can overflow.
TEST_F(HostFunctions, MakeArrays) {
    expectCases({
        {"{zeros(2), ones([1 2], 'int8'), true(1, 2), -Inf}",
         "{[0 0; 0 0], int8([1 1]), [1 1] == 1, -1 / 0}"},
        {"{size(cell(-1, 2)), size(NaN(2, 3, 1)), size(struct('a', {}))}", "{[0 2], [2 3], [0 0]}"},
        {"reshape(1:6, [], 2)", "[1 4; 2 5; 3 6]"},
        {"s = struct('a', {1; 2}, 'b', {{3}}); {size(s), s(2).a, s(2).b, fieldnames(s)}",
         "{[2 1], 2, {3}, {'a'; 'b'}}"},
        {"sparse([1 2 1], 2, [3 4 5], 2, 3) + 0", "[0 8 0; 0 4 0]"},
        {"{real(single(1 + 2i)), imag([1 2i]), imag('a')}", "{single(1), [0 2], 0}"},
        {"zeros(1.5)", raises("KORVEX:badSize")},
        {"zeros(NaN)", raises("KORVEX:badSize")},
        {"cell(1e300)", raises("KORVEX:outOfMemory")},
        {"zeros(361, 6387376756824637)", raises("KORVEX:outOfMemory")},
        {"ones(1, 'cell')", raises("KORVEX:invalidOption")},
        {"reshape(1:6, 4, [])", raises("KORVEX:sizeMismatch")},
        {"struct('a', {1, 2}, 'b', {1, 2, 3})", raises("KORVEX:sizeMismatch")},
        {"sparse(3, 1, 1, 2, 2)", raises("KORVEX:indexOutOfRange")},
        {"cat(0, 1)", raises("KORVEX:badDimension")},
    });
}

// With fewer outputs than dimensions, the last one takes the product of the rest: 3 * 4 = 12.
// isequal looks at values, not at class, field order or sparse storage, but NaN equals nothing.
// Two anonymous functions with the same text are still different.
TEST_F(HostFunctions, MeasureAndCompare) {
    expectCases({
        {"a = ones(2, 3, 4); [r, c] = size(a); [r c size(a, 3) size(a, 1e300) length(a)]",
         "[2 12 4 1 4]"},
        {"{sum([1 2; 3 4]), sum([1 2; 3 4], 2), sum([]), sum(int8([100 100])), sum([1i 2])}",
         "{[4 6], [3; 7], 0, int8(127), 2 + 1i}"},
        {"sum(reshape(1:8, 2, 2, 2), 2)", "cat(3, [4; 6], [12; 14])"},
        {"{all([1 0; 1 1]), any([0 0; 0 1], 2), all([]), any([])}",
         "{[true false], [false; true], true, false}"},
        {"isequal({'a', struct('x', 1, 'y', [])}, {97, struct('y', [], 'x', sparse(true))})",
         "true"},
        {"[isequal(NaN, NaN), isequal([1 2], [1; 2]), isequal({1}, 1), isequal(1, 1, 2)]",
         "false(1, 4)"},
        {"f = @() 1; [isequal(f, f), isequal(f, @() 1), isequal(@size, @size)]",
         "[true false true]"},
    });
}

// Code evaluated for outputs must end in an expression, yet the statements before it run and leave
// made behind. subsasgn returns a changed copy: s still gives [2; 4] for its second column while
// t.f has zeros there.
TEST_F(HostFunctions, EvaluateAndClear) {
    expectCases({
        {"[r, c] = eval('made = 1:3; size(made)'); [r c made]", "[1 3 1 2 3]"},
        {"x = eval('y = 1');", raises("KORVEX:notAnExpression")},
        {"path = struct('type', {'.', '()'}, 'subs', {'f', {':', 2}}); "
         "s.f = [1 2; 3 4]; t = subsasgn(s, path, 0); [subsref(s, path), t.f]",
         "[2 1 0; 4 3 0]"},
        {"subsref(1, struct('type', '[]', 'subs', 1))", raises("KORVEX:badIndexing")},
        {"ab = 1; ac = 2; b = 3; clear a*, b", "3"},
        {"ac", raises("KORVEX:undefinedName")},
        {"addpath missing", warns("KORVEX:addpath:notAFolder")},
    });
}

}  // namespace
}  // namespace korvex::test
