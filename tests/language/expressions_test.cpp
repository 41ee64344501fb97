/*
 * Checks how K reads and computes expressions: literals, blanks in lists, precedence, truth,
 * arithmetic, ranges, joining and sparse matrices. After the literals are compared with C++
 * values, each test hands expectCases a table whose rows pair K code with either a K expression
 * for the expected value or an error from raises. The rows of a table run in order and share
 * variables, so a row may depend on one above it and cannot be moved freely.
 */
#include "support/k_test.h"

namespace korvex::test {
namespace {

class Expressions : public KTest {};

// The tables of all other tests take literals on trust, so these are checked from outside K.
TEST_F(Expressions, LiteralsHoldWhatTheySay) {
    EXPECT_EQ(numberOf("1.5e3"), 1500);
    EXPECT_EQ(numberOf(".5E-1"), 0.05);
    // A literal too large for a double becomes infinity and is not an error.
    EXPECT_EQ(numberOf("1e999"), INFINITY);
    // Inside quotes, a doubled quote stands for one, and neither the percent sign nor the three
    // dots start a comment or a continuation.
    EXPECT_EQ(textOf("'it''s 100% ... é'"), "it's 100% ... é");

    const ArrayPtr matrix = valueOf("[1 2 3; 4 5i 6]");
    EXPECT_EQ(kaGetM(matrix), 2u);
    // Elements lie column by column, so 1 and 4 come first; the real part of 5i is 0.
    EXPECT_TRUE(std::ranges::equal(kaElements<double>(matrix), std::array{1, 4, 2, 0, 3, 6}));
    // Row 2, column 2 of a matrix with two rows has the index 1 + 2 * 1 = 3.
    EXPECT_EQ(kaElements<double>(matrix, ComplexPart::Imaginary)[3], 5);
}

// Inside brackets or braces, a blank before an operator with none after it starts a new element,
// so [a -b] has two and [a - b] one. Parentheses and subscripts switch this off again: (a -b) is a
// difference, and c{end -1} picks the first of two cells. A quote directly after a name
// transposes, while one after a blank opens a text.
TEST_F(Expressions, BlanksSeparateElementsOnlyInLists) {
    expectCases({
        {"a = 1; b = 2; [a -b]", "[1, -2]"},
        {"[a - b, a-b, (a -b)]", "[-1, -1, -1]"},
        {"[a (b) ~a]", "[1, 2, 0]"},
        {"{a' 'x' a '+'}", "{1, 'x', 1, '+'}"},
        {"c = {5, 6}; [c{end -1} c{2}]", "[5, 6]"},
        {"{c {1}}", "{{5, 6}, {1}}"},
        {"[1 2 % one\n 3 ...two\n4;\n]", "[1, 2; 3, 4]"},
        {"f = {@() 'a', @(x) x + 1}; {f{1}(), f{2}(1)}", "{'a', 2}"},
        {"2.^[1 2]'", "[2, 4]'"},
    });
}

// Powers group from the left, so 2^3^2 is 8^2 = 64, and they bind tighter than a minus before
// them, so -2^2 is -4. The sum comes before the colon and the colon before the comparison: 1:1 + 2
// == 2 compares [1 2 3] with 2. The name unknown is defined nowhere, so its row passes only if &&
// and || skip the right side.
TEST_F(Expressions, Precedence) {
    expectCases({
        {"[-2^2, 2^-1, 2^3^2, 1 + 2 * 3, 8 / 2 / 2, 1 - 2 - 3]", "[-4, 0.5, 64, 7, 2, -4]"},
        {"1:1 + 2 == 2", "[false, true, false]"},
        {"[~0 == 2, 1 | 0 & 0, 1 || 0 && 0]", "[false, true, true]"},
        {"[0 && unknown, 1 || unknown]", "[false, true]"},
    });
}

// A NaN is refused only when it is really converted to a truth value. 1 || NaN never looks at its
// right side and is true, but the elementwise | converts both sides and raises even after a 1. One
// NaN among several elements, or in an imaginary part, is enough.
TEST_F(Expressions, NaNIsNeitherTrueNorFalse) {
    const auto refused = raises("KORVEX:invalidConversion", "neither true nor false");
    expectCases({
        {"[NaN == 1, 0 && NaN, 1 || NaN, ~[2 0], Inf & -1]", "[false false true false true true]"},
        {"NaN & true", refused},
        {"[1 NaN] | 0", refused},
        {"1 | complex(0, NaN)", refused},
        {"~NaN", refused},
        {"~single(NaN)", refused},
        {"NaN && 1", refused},
        {"0 || NaN", refused},
        {"if [1 NaN], end", refused},
        {"while NaN, end", refused},
        {"if sparse([1 NaN]), end", refused},
    });
}

// Integer results are rounded and then held within their class: 100 * 2.5 gives 127, 5 * 2.5 =
// 12.5 gives 13, and in uint8 1 / 0 gives 255 while 0 / 0 gives 0. The int64 rows need true
// integer arithmetic, since a double cannot tell 2^62 + 1 from 2^62. Scaling complex(Inf, 2) by a
// real number must treat the parts separately; multiplying by 2 + 0i in full would meet Inf * 0
// and give NaN.
TEST_F(Expressions, ArithmeticFollowsTheClasses) {
    expectCases({
        {"'a' + true", "98"},
        {"single(1) / 4", "single(0.25)"},
        {"int8([100 -100 5]) * 2.5", "int8([127 -128 13])"},
        {"uint8([1 0]) / 0", "uint8([255 0])"},
        {"{-int8(-128), -uint8(3), -true}", "{int8(127), uint8(0), -1}"},
        {"big = int64(2) ^ 62; (big + 1) - big", "int64(1)"},
        {"[big + 1 > big, uint64(0) > int64(-1)]", "[true true]"},
        {"(1 + 2i) * [1 - 2i, 2]", "[5, 2 + 4i]"},
        {"{1i ^ 2, (-4) ^ 0.5, (-2) .^ [2 3]}", "{-1, 2i, [4 -8]}"},
        {"[1i 2; 3 4]'", "[-1i 3; 2 4]"},
        {"z = complex(Inf, 2); [z * 2, 2 * z, z / 2]", "complex(Inf, [4 4 1])"},
        {"[NaN == NaN, NaN ~= NaN, 1i == 0, 1 / -0 < 0]", "[false true false true]"},
        {"zeros(0, 3) + 1", "zeros(0, 3)"},
        {"int8(1) + int16(1)", raises("KORVEX:classMismatch")},
        {"[1 2] + [1; 2]", raises("KORVEX:sizeMismatch", "1x2 and 2x1")},
        {"{[1 2] * 2, 2 * [1 2], [2 4] / 2, [1 2] .^ 2, 2 .^ [1 2], 1 ./ [1 2]}",
         "{[2 4], [2 4], [1 2], [1 4], [2 4], [1 0.5]}"},
        {"[1 2] * [1 2]", raises("KORVEX:sizeMismatch", "a scalar on one side")},
        {"2 / [1 2]", raises("KORVEX:sizeMismatch", "needs a scalar divisor; with a dot")},
        {"[1 2; 3 4] ^ 2", raises("KORVEX:sizeMismatch", "needs scalars; with a dot")},
        {"2 ^ [1 2; 3 4]", raises("KORVEX:sizeMismatch", "needs scalars")},
        {"sparse(2) ^ sparse([1 2])", raises("KORVEX:sizeMismatch", "needs scalars")},
        {"[1 1] && 1", raises("KORVEX:sizeMismatch")},
        {"{1} + 1", raises("KORVEX:badOperand", "cell")},
        {"ones(2, 2, 2)'", raises("KORVEX:sizeMismatch")},
    });
}

// In double, 3 * 0.1 lies just above 0.3, yet 0:0.1:0.3 has four elements and ends in exactly 0.3.
// A loop over a range must reach the same last value as the stored array, as the row counting down
// to 0 shows. 1:Inf raises here because it is wanted as an array; in a for statement it is
// allowed.
TEST_F(Expressions, Ranges) {
    expectCases({
        {"5:-2:0", "[5 3 1]"},
        {"r = 0:0.1:0.3; [numel(r), r(end)]", "[4 0.3]"},
        // Element k is first + k * step in double, and the last one within rounding is the bound.
        {"r = -1:0.1:1; [numel(r), r(11), r(14) == -1 + 13 * 0.1, r(end)]", "[21 0 true 1]"},
        {"r = 0:0.7:2.1; [r(end), numel(r)]", "[2.1 4]"},
        {"for x = 2.1:-0.7:0, end, x", "0"},
        {"r = single(0):0.7:2.1; r(end)", "single(2.1)"},
        {"{1:0, 1:0:5, 1:NaN, []:3}", "{zeros(1, 0), zeros(1, 0), zeros(1, 0), zeros(1, 0)}"},
        {"{'a':'c', uint8(1):2}", "{'abc', uint8([1 2])}"},
        {"numel(single(0):single(0.1):0.5)", "6"},
        {"int8(120):200", raises("KORVEX:badOperand")},
        {"int8(1):0.5:3", raises("KORVEX:badOperand")},
        {"{int8(1):int8(2):5, single(1):2}", "{int8([1 3 5]), single([1 2])}"},
        {"int8(1):int16(3)",
         raises("KORVEX:classMismatch", "The operator : cannot combine int8 with int16.")},
        {"1:uint8(1):int8(3)", raises("KORVEX:classMismatch")},
        {"1:Inf", raises("KORVEX:outOfMemory")},
        {"[1 2]:3", raises("KORVEX:badOperand")},
    });
}

// In brackets an empty [] or {} disappears, while braces keep it as an element, hence the size [1
// 2]. A plain value joined with cells becomes one cell, and a cell list loses one level, so {{3}}
// adds {3}. Structs are matched by field name, and the first one sets the order.
TEST_F(Expressions, Concatenation) {
    expectCases({
        {"{['a' 66], [true 2], [int8(1) 300], [true, []]}", "{'aB', [1 2], int8([1 127]), true}"},
        {"[[1; 2], [3 4; 5 6]; 7 8 9]", "[1 3 4; 2 5 6; 7 8 9]"},
        {"{[zeros(1, 0); 1 2], [zeros(0, 2); zeros(0, 2)], ['' '']}", "{[1 2], zeros(0, 2), ''}"},
        {"[{1}, 2, {}, [], {{3}}]", "{1, 2, {3}}"},
        {"size({{}, []})", "[1 2]"},
        {"[struct('a', 1, 'b', 2), struct('b', 4, 'a', 3)]", "struct('a', {1, 3}, 'b', {2, 4})"},
        {"cat(3, [1 2], [3 4])", "reshape(1:4, 1, 2, 2)"},
        {"['ab'; 'c']", raises("KORVEX:sizeMismatch")},
        {"[struct('a', 1), struct('b', 1)]", raises("KORVEX:fieldMismatch")},
        {"[struct('a', 1), 1]", raises("KORVEX:classMismatch")},
        {"[@size, @size]", raises("KORVEX:classMismatch")},
        // Numbers join as arithmetic combines them, text wins wherever it stands.
        {"{[int8(1) true 2 single(3)], [int8(1) int16(2) 'a'], [int8(1) 'a' int16(2)]}",
         "{int8([1 1 2 3]), char([1 2 97]), char([1 97 2])}"},
        {"[int8(1) int16(1)]",
         raises("KORVEX:classMismatch", "Joining cannot combine int8 with int16.")},
        {"[int8(1); 2; uint8(1)]", raises("KORVEX:classMismatch")},
        {"cat(3, int8(1), int16(1))", raises("KORVEX:classMismatch")},
    });
}

// The rows keep changing one s: a third row is stored and element 1 is set to zero before the last
// comparison. The large h has 10^7 by 10^5 places and holds a single 3; two copies below each
// other, times -2, sum to -12.
TEST_F(Expressions, SparseMatricesStaySparse) {
    expectCases({
        {"s = sparse([1 0; 0 2i]); s .* [3 4; 5 6]", "sparse([3 0; 0 12i])"},
        {"s + s'", "sparse([2 0; 0 0])"},
        {"s + 1", "[2 1; 1 1 + 2i]"},
        {"~s", "sparse([false true; true false])"},
        {"[s, [7; 0]; 0 0 8]", "sparse([1 0 7; 0 2i 0; 0 0 8])"},
        {"s(2, :)", "sparse([0 2i])"},
        {"s(3, 1:2) = [5 6]; s(1) = 0; s", "sparse([0 0; 0 2i; 5 6])"},
        // As a full matrix this one would not fit any memory.
        {"h = sparse(1e7, 1e5); h(9e6, 2) = 3; h = -2 * [h; h]; sum(sum(h))", "sparse(-12)"},
    });
}

}  // namespace
}  // namespace korvex::test
