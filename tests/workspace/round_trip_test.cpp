// What is saved comes back the same.

#include <algorithm>
#include <cstring>

#include "korvex/interpreter.h"

#include "support/k_test.h"

namespace korvex::test {
namespace {

// The tests run script text that saves variables to the file f, usually clears the workspace,
// loads f and compares what an expression then yields with an expected value. The text built by
// after() goes to expectCases() or valueOf(), so saving and loading happen through the
// interpreter's own commands. Cases in one list run in order and share the workspace and f:
// several use an x or a file that an earlier case left behind, so reordering or removing one can
// break the next.
class RoundTrip : public KTest {
protected:
    /// `check` is evaluated with `x` as it was loaded into an empty workspace.
    static std::string after(const std::string& setUp, const std::string& check) {
        // Only x is written, so every other variable of setUp is gone when check runs, and x has
        // to carry whatever it still needs.
        return setUp + "; save f x; clear; load f; " + check;
    }
};

TEST_F(RoundTrip, EveryClassInEveryVersion) {
    const std::vector<std::string> matrices{
        "[1.5 NaN; -Inf 4]",     "[1+2i, 3]", "complex(1, 0)", "['ab'; 'cd']",
        "char([0 55296 65535])", "''",        "zeros(0, 3)",   "sparse([0 1; 2i 0])",
        "sparse(3, 2)"};
    // These values are left out for -v4 and go through the other three versions only.
    const std::vector<std::string> others{"single(1.5i)",
                                          "[true false]",
                                          "sparse([true false])",
                                          "int8([-128 127])",
                                          "uint8(255)",
                                          "int16(-2)",
                                          "uint16(3)",
                                          "complex(int32(4), int32(-5))",
                                          "uint32(6)",
                                          "int64(-Inf)",
                                          "uint64(Inf)",
                                          "reshape(1:12, 2, 3, 2)",
                                          "zeros(2, 0, 3)",
                                          "{}",
                                          "cell(2, 2)",
                                          "{1, {'a', {int8(2)}}}",
                                          "struct()",
                                          "struct('z', {1, 'b'; {}, []}, 'a', 2)",
                                          "struct('a', {})",
                                          "@strtrim",
                                          "{@(x) x + 1}"};
    for (const std::string version : {"-v4", "-v6", "-v7", "-v7.3"}) {
        const auto check = [&](const std::string& value) {
            // One text serves as input and as expectation: uint8(255) is saved and loaded as x,
            // then compared with a fresh uint8(255).
            expectCases({{"x = " + value + "; save f x " + version + "; clear; load f; x", value}});
        };
        std::ranges::for_each(matrices, check);
        if (version != "-v4") std::ranges::for_each(others, check);
    }
}

TEST_F(RoundTrip, KeepsEveryBitAndWhatIsUnset) {
    // Noise that cannot be compressed, NaNs of every kind among it, over several blocks.
    ArrayPtr noise(kaCreateDoubleMatrix(300'001, 1));
    // The fixed seed gives the same noise on every run. The unsigned product wraps modulo 2^64,
    // which is well defined, and memcpy moves the bits into the double without converting a
    // number.
    std::uint64_t bits = 1;
    for (double& number : kaWritableElements<double>(noise.get())) {
        bits = bits * 6364136223846793005 + 1442695040888963407;
        std::memcpy(&number, &bits, sizeof number);
    }
    // The script can reach the array only by a workspace name. Its clear removes that name, while
    // the C++ pointer stays for the comparison below.
    inAssignInWS(inGetCurrentWS(), "noise", noise);

    // Script indices start at 1 and kaGetCell() at 0. x{4} is never assigned, so index 3 must come
    // back as null, while the [] stored in x{3} must be a real, empty array at index 2.
    const ArrayPtr loaded =
        valueOf(after("x = cell(1, 4); x{1} = 1:400000; x{2} = noise; x{3} = []", "x"));
    EXPECT_TRUE(sameValue(kaGetCell(loaded, 0), valueOf("1:400000")));
    // The raw data is compared because a NaN is unequal even to itself as a number.
    EXPECT_TRUE(std::ranges::equal(kaGetData(kaGetCell(loaded, 1), ClassId::Double),
                                   kaGetData(noise, ClassId::Double)));
    EXPECT_NE(kaGetCell(loaded, 2), nullptr);
    EXPECT_EQ(kaGetCell(loaded, 3), nullptr);
}

TEST_F(RoundTrip, FunctionHandles) {
    // Both handles reach a function local to maker.k, so the file must exist before maker() is
    // called. f(1) gives 10 and g(2) gives 10 * 2 + 1 = 21.
    writeFile("maker.k", R"(function h = maker()
h = {@hidden, @(v) hidden(v) + 1};
end
function y = hidden(v)
y = 10 * v;
end
)");
    // Handles must bring captured values along: k is cleared, yet x(10) gives 10 * 2 + 2 = 22. The
    // bare x() case calls the handle loaded by the case before it, which shows that loading did
    // not run its body.
    expectCases({
        {after("x = @upper", "x('a')"), "'A'"},
        {after("k = 2; g = @(v) v * k; x = @(v) g(v) + k", "x(10)"), "22"},
        {after("x = maker()", "f = x{1}; g = x{2}; [f(1), g(2)]"), "[10 21]"},
        {after("x = @() error('my:id', 'ran')", "class(x)"), "'function_handle'"},
        {"x()", raises("my:id")},
        // A name that meant a function stays one, whatever variables the loader has.
        {"x = @() upper('a'); save f x; upper = 1; load f; x()", "'A'"},
    });
}

TEST_F(RoundTrip, Objects) {
    // The validator captures limit, which clear removes. After loading, 3 must still pass and 7
    // must still fail against the captured 5.
    const std::string parser =
        "x = inputParser; x.FunctionName = 'fn'; x.addRequired('a', @ischar);"
        "limit = 5; x.addParamValue('b', 2, @(v) v < limit)";
    expectCases({
        {after("x = containers.Map({1, 5}, {'a', {2}}, 'UniformValues', false)",
               "{x.KeyType, x.ValueType, keys(x), values(x)}"),
         "{'double', 'any', {1, 5}, {'a', {2}}}"},
        {after(parser, "x.parse('t', 'b', 3); {x.FunctionName, x.Results.b}"), "{'fn', 3}"},
        {"try, x.parse('t', 'b', 7); ok = true; catch, ok = false; end; ok", "false"},
        {after("m = containers.Map('k', 1); x = {m, containers.Map('k', 2), m}",
               "a = x{1}; b = x{2}; c = x{3}; a('k') = 9; [b('k'), c('k')]"),
         "[2 9]"},
    });
}

TEST_F(RoundTrip, ObjectsThatVariablesShareComeBackShared) {
    // The changes made after load stay in memory, so the second case still reads 1 from f. Before
    // the append, e and a are one object; afterwards a comes from the first save and e from the
    // second, so setting e to 6 leaves a at 1.
    expectCases({
        {"a = containers.Map('k', 1); b = a; c = {containers.Map('j', 1), a}; d = c{1};"
         "save f a b c d; clear; load f; a('k') = 2; d('j') = 3; [b('k'), c{2}('k'), c{1}('j')]",
         "[2 2 3]"},
        // Each variable holds the whole object, also when it is loaded alone.
        {"clear; load f c; c{2}('k')", "1"},
        {"s = load('f'); m = s.a; m('k') = 5; n = s.b; n('k')", "5"},
        // An append is a save of its own, which shares nothing with those before it.
        {"clear; load f a; e = a; g = containers.Map('k', 7); save f e g -append; clear; load f;"
         "e('k') = 6; [a('k'), e('k'), g('k')]",
         "[1 6 7]"},
    });
}

TEST_F(RoundTrip, RefusesWhatHoldsItselfOrLiesTooDeep) {
    // x lies between a and z, so finding z in the loaded struct shows that saving went on after x
    // was skipped.
    const std::string saveAll = "a = 1; z = 2; save f a x z; load('f')";
    const auto skipped = warns("KORVEX:save:illegalDataForWKDFile", "struct('a', 1, 'z', 2)");
    // Removing 'self' breaks the cycle before x is replaced. 1001 nested cells are refused; the
    // last case peels one off, and the remaining 1000 are saved and unwrap to 1.
    expectCases({
        {"x = containers.Map('UniformValues', false); x('big') = 1:500000; x('self') = {x};" +
             saveAll,
         skipped},
        {"remove(x, 'self'); x = 1; for i = 1:1001, x = {x}; end;" + saveAll, skipped},
        {after("x = x{1}", "for i = 1:1000, x = x{1}; end; x"), "1"},
    });
}

}  // namespace
}  // namespace korvex::test
