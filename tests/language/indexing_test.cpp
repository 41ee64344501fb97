/*
 * Checks reading and storing through subscripts, fields and cell lists, along with the promises
 * behind them. A failed assignment leaves every variable as it was, copies do not influence each
 * other, and growing an array in a loop does not copy it each time. The first two are checked
 * through K values; the last needs a hook on the host heap, which counts large allocations while a
 * loop runs. Many tables work on variables set by run or by earlier rows.
 */
#include <malloc.h>

#include "support/k_test.h"

namespace korvex::test {
namespace {

class Indexing : public KTest {};

// Elements count down the columns, so a(4) is 5. With fewer subscripts than dimensions the last
// one spans the rest: in n(2, end), end is 3 * 2 = 6. Inside the call of a function, end belongs
// to the array around it, so v(f(end)) is v(3 - 1) = 8. A list such as where{:} counts with all
// its values, which makes end the third subscript there.
TEST_F(Indexing, ReadsElements) {
    run("a = [1 2 3; 4 5 6]; v = [7; 8; 9]; n = reshape(1:12, 2, 3, 2);");
    expectCases({
        {"[a(4), a(2, end), a(end), a(1, 2, 1), a(int8(2))]", "[5 6 6 2 4]"},
        {"{a(:, [3 1]), a(:)'}", "{[3 1; 6 4], [1 4 2 5 3 6]}"},
        {"{v([1 3]), v([1 2; 3 1]), a([1 3]), a([])}", "{[7; 9], [7 8; 9 7], [1 2], []}"},
        {"{a(a > 3), v(v > 9)}", "{[4; 5; 6], zeros(0, 1)}"},
        {"{n(2, end), n(1, :, 2)}", "{12, [7 9 11]}"},
        {"v(sum([end, -a(1, end - 1)]))", "7"},
        {"f = @(x) x - 1; v(f(end))", "8"},
        {"g.f = f; v(g.f(end))", "8"},
        {"where = {1, 1}; n(where{:}, end)", "7"},
        {"z = [1 2i]; z(1)", "1"},
        {"a(7)", raises("KORVEX:indexOutOfRange")},
        {"a(3, 1)", raises("KORVEX:indexOutOfRange")},
        {"a(1e300)", raises("KORVEX:indexOutOfRange")},
        {"a(0)", raises("KORVEX:badSubscript")},
        {"a(1.5)", raises("KORVEX:badSubscript")},
        {"a(NaN)", raises("KORVEX:badSubscript")},
        {"a({1})", raises("KORVEX:badSubscript")},
        {"numel(end)", raises("KORVEX:badSubscript")},
    });
}

// A chain may give any number of values. In braces an empty list adds nothing, but an operator
// needs exactly one value and an assignment at least one.
TEST_F(Indexing, ChainsAndLists) {
    run("s = struct('n', {1, 2}, 'c', {{'a', [5 6]}, {}}); c = cell(1, 2);");
    expectCases({
        {"s(1).c{end}(end)", "6"},
        {"s(2).(['n' ''])", "2"},
        {"{s.n, s(2).c{:}, c{:}}", "{1, 2, [], []}"},
        {"[p, q] = s.n; [q p]", "[2 1]"},
        {"size(c)(2)", "2"},
        {"s.n + 1", raises("KORVEX:notOneValue")},
        {"x = s(2).c{:};", raises("KORVEX:tooFewValues")},
        {"s(1).none", raises("KORVEX:nonExistentField")},
        {"s{1}", raises("KORVEX:badIndexing")},
        {"c(1).n", raises("KORVEX:badIndexing")},
    });
}

// New places are filled with zeros, or with [] in cells and fields, and a missing variable takes
// the class of what is stored. For a colon on an empty array, the length comes from the right
// side. In a target list, d{:} takes as many outputs as d has cells: two from an earlier row, so
// the last output collects the rest.
TEST_F(Indexing, AssignmentGrows) {
    expectCases({
        {"a(3) = int8(1); a", "int8([0 0 1])"},
        {"a = [1; 2]; a(end + 2) = 4; a", "[1; 2; 0; 4]"},
        {"a = [1 2; 3 4]; a(3, 3) = 9; a", "[1 2 0; 3 4 0; 0 0 9]"},
        {"a = cat(3, [1 2], [3 4]); a(2, 1, 1) = 5; a", "cat(3, [1 2; 5 0], [3 4; 0 0])"},
        {"a = []; a(end + 1, :) = 'ab'; a(end + 1, :) = 'cd'; a", "['ab'; 'cd']"},
        {"a = []; a(:, 1) = 1:2; a(:, :, 2) = 7; a", "cat(3, [1; 2], [7; 7])"},
        {"a = 1:4; a(a > 2) = 0; a([2 1]) = a(1:2); a", "[2 1 0 0]"},
        {"a = [true true]; a(2) = 2i; a", "[1 2i]"},
        {"a(2) = 3; a", "[1 3]"},
        {"c{2}.list(end + 1).v{2} = 1; c", "{[], struct('list', struct('v', {{[], 1}}))}"},
        {"s(2).a = 1; s(1).b = 2; s(3) = struct('b', 4, 'a', 3); s",
         "struct('a', {[], 1, 3}, 'b', {2, [], 4})"},
        {"e = struct([]); e(end + 1) = s(3); e", "struct('a', 3, 'b', 4)"},
        {"[d{1:2}, t.n] = size(ones(2, 3, 4)); {d, t.n}", "{{2, 3}, 4}"},
        {"[d{:}] = size([1 2 3]); t.c = {0, 0, 0}; [t.c{:}, x] = size(ones(2, 3, 4, 5)); "
         "{d, t.c, x}",
         "{{1, 3}, {2, 3, 4}, 5}"},
    });
}

// Growth by one subscript is refused for a matrix, since a(5) in a 2 by 2 matrix does not say
// whether a row or a column is meant. [] on the right is an ordinary value with no elements and
// does not fit a 1x1 target. The last row reads what all the failures left behind, so it must stay
// last.
TEST_F(Indexing, FailedAssignmentChangesNothing) {
    run("a = [1 2; 3 4]; s.f = {1}; r = struct('f', {1, 2});");
    expectCases({
        {"a(5) = 1", raises("KORVEX:ambiguousGrowth")},
        {"a(3, :) = int8([1 2 3])", raises("KORVEX:sizeMismatch")},
        {"a(1e9, 1e9) = 1", raises("KORVEX:outOfMemory")},
        {"a(3, 3) = {1}", raises("KORVEX:classMismatch")},
        {"a.f = 1", raises("KORVEX:badIndexing")},
        {"s(2).g{3}(0) = 1", raises("KORVEX:badSubscript")},
        {"s.('no name') = 1", raises("KORVEX:badFieldName")},
        {"s.f{1:2} = 1", raises("KORVEX:notOneValue")},
        {"r.f = 1", raises("KORVEX:notOneValue")},
        {"a(2) = []", raises("KORVEX:sizeMismatch", "1x1 target, and K has no deletion: select")},
        {"s.f(1) = []", raises("KORVEX:sizeMismatch", "no deletion")},
        {"r(2) = []", raises("KORVEX:sizeMismatch", "no deletion")},
        {"fresh(0) = 1", raises("KORVEX:badSubscript")},
        // A target that fails leaves the earlier ones of its assignment as they were.
        {"[fresh, a(1), s.f{1:2}, a(0)] = size(ones(2, 3, 4, 5))", raises("KORVEX:badSubscript")},
        {"n = 5; [a(1), s.f{2}, n.f] = size(a)", raises("KORVEX:badIndexing")},
        // Also where each target is checked before any store, so that none need a copy.
        {"b = 1:3; c = {}; [fresh, a(1), c{1}, b(0)] = size(ones(2, 3, 4, 5))",
         raises("KORVEX:badSubscript")},
        {"fresh", raises("KORVEX:undefinedName")},
        {"{a, s, n, b, c}", "{[1 2; 3 4], struct('f', {{1}}), 5, 1:3, {}}"},
    });
}

// Values may share storage until one of them changes. When a and b are both extended from the same
// 100 elements, the second must not write into the place the first has taken. In x(x) = x the
// target is also subscript and value: storing x(2) = 2 first and then reading the subscripts again
// would give [2 2] instead of [1 2].
TEST_F(Indexing, CopiesAreIndependent) {
    expectCases({
        {"a.c = {1:100}; b = a; b.c{1}(1) = 0; [a.c{1}(1), b.c{1}(1)]", "[1 0]"},
        {"a = 1:100; b = a; b = [b, 0]; a = [a, 1]; [a(end), b(end)]", "[1 0]"},
        {"w = {struct('v', 1:9)}; w{2} = w{1}; w{2}.v = [w{2}.v, true, w{2}.v]; {w{1}.v, w{2}.v}",
         "{1:9, [1:9, 1, 1:9]}"},
        {"w = {1, 2}; w{1} = [w{2}, 3]; w{2} = [w{:}; 4:6]; w", "{[2 3], [2 3 2; 4 5 6]}"},
        {"c = {1}; c{2} = c; c = [c, c]; c", "{1, {1}, 1, {1}}"},
        {"x = [2 1]; x(x) = x; x", "[1 2]"},
        {"x = 1; x = [x; 2]; x = [x, x]; x = [x; 'ab']; double(x)", "[1 1; 2 2; 97 98]"},
        {"k = 1; f = @() k; k(1) = 2; f()", "1"},
    });
}

/// Counts the blocks of the host heap that are too large to be a header or a few subscripts.
class LargeBlocks : public utMemAllocatorHook {
public:
    // The hook gets a reference to this object, so the object must stay where it is until its
    // destructor has removed the hook.
    LargeBlocks() { utInstallMemAllocatorHook(*this); }
    ~LargeBlocks() override { utUninstallMemAllocatorHook(*this); }

    void noteAllocation(void* block) noexcept override {
        // The comparison adds 1 or 0. A block of over 4000 bytes corresponds to about 500 doubles.
        count += malloc_usable_size(block) > 4000;
    }
    // Releases are not subtracted, so count is the total number of large blocks made, not those
    // still in use.
    void noteRelease(void*) noexcept override {}

    int count = 0;
};

// Each step grows something to at least 3000 elements. For doubles that is 24000 bytes, and a
// fresh copy in each pass would make about 2500 large blocks. Fewer than 20 is possible only if
// the array is extended in place, with spare room that grows in proportion.
TEST_F(Indexing, LoopsDoNotCopyWhatTheyGrow) {
    for (const std::string step :
         {"a(end + 1) = i;", "a(:, i) = [i; i];", "a = [a, i];", "a = [a, i, true, []];",
          "if i == 1, a.v = []; end, a.v = [a.v, i];", "a = [a; i];", "a{end + 1} = i;",
          "a(i).f = i;", "a.n = i; a.list(a.n) = i;", "a(i) = numel(a);",
          "[n, a(end + 1)] = size(i);", "[a{end + 1:end + 2}, n] = size(i);",
          "[a(end + 1), n(1)] = size(i);", "[a{end + 1}, n(1)] = size(i);"}) {
        // A new counter for each step starts at 0 and leaves the hook when the pass ends.
        const LargeBlocks blocks;
        run("a = []; for i = 1:3000, " + step + " end");
        // Proves that the hook saw the growth at all; without this, a hook that is never called
        // would pass the upper limit.
        EXPECT_GT(blocks.count, 0) << step;
        EXPECT_LT(blocks.count, 20) << step;
    }
}

}  // namespace
}  // namespace korvex::test
