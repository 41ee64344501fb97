#include "dispatcher/builtins.h"
#include "support/k_test.h"

namespace korvex::test {
namespace {

using Iteration = KTest;

TEST_F(Iteration, GathersResults) {
    expectCases({
        {"arrayfun(@(a, b) a + b, [1 2; 3 4], [10 20; 30 40])", "[11 22; 33 44]"},
        {"cellfun(@(x) x, {1, 2i, 3})", "[1 2i 3]"},
        {"[m, n] = cellfun(@size, {'abc'; []}); [m n]", "[1 3; 0 0]"},
        {"cellfun(@(x) struct('a', x), {1, 2})", "struct('a', {1, 2})"},
        {"arrayfun(@(c) c, {1, 'b'})", "{1, 'b'}"},
        {"cellfun(@(x) x, cell(1, 2), 'un', 0)", "{[], []}"},
        {"arrayfun(@(s) s, struct('a', {1, 2}), 'UniformOutput', false)",
         "{struct('a', 1), struct('a', 2)}"},
        {"arrayfun(@(c) c, {1, 2}, 'Uniform', false, 'UniformOutput', true)", "{{1}, {2}}"},
        {"{arrayfun(@(x) 'a', zeros(0, 3)), arrayfun(@(x) x, zeros(0, 3), 'un', 0)}",
         "{zeros(0, 3), cell(0, 3)}"},
        {"s = struct('a', 1, 'b', 'xy'); structfun(@numel, s)", "[1; 2]"},
        {"structfun(@class, s, 'UniformOutput', false)", "struct('a', 'double', 'b', 'char')"},
        {"cellfun(@disp, {'a', 'b'})", prints("a\nb\n")},
    });
}

// A handle to a builtin is called without a new look-up only while the choice holds.
TEST_F(Iteration, ChoosesTheFunctionForEachElement) {
    writeFile("a/@char/cd.k", "function cd(x)\ndisp(['method ', x])\n");
    writeFile("b/.keep", "");
    writeFile("@char/numel.k", "function n = numel(x)\nn = -1;\n");
    expectCases({
        {"cellfun(@length, {1:3, containers.Map({'a', 'b'}, {1, 2}), 'xy'})", "[3 2 2]"},
        // The builtin found for numbers is not the function for text.
        {"cellfun(@numel, {1, 2, 'ab'})", "[1 1 -1]"},
        {"cellfun(@numel, {'ab', 1, 'cd'})", "[-1 1 -1]"},
        // Going into "a" brings a method for text in front of the builtin.
        {"cellfun(@cd, {'a', 'b'})", prints("method b\n")},
        {"cellfun(@double, {1, {2}, 3}, 'ErrorHandler', @(e, x) -e.index)", "[1 -2 3]"},
        {"cellfun(@double, {1, {2}, 3})", raises("KORVEX:invalidConversion")},
    });
}

// A handle to a builtin stores its results by a short way, which must give what the general
// way gives an anonymous function: the values, the first error and its index.
TEST_F(Iteration, CallsBuiltinsAsAnyOtherFunction) {
    writeFile("outcome.k",
              "function r = outcome(varargin)\ntry\n  r = {cellfun(varargin{:})};\ncatch\n"
              "  e = lasterror();\n  r = {e.identifier, e.message};\nend\n");
    // Going into "m" brings a method in front of the builtin, which goes back out.
    writeFile("m/@function_handle/feval.k", "function y = feval(f)\ncd('..');\ny = 100;\n");
    run("c = cell(1, 4); c{1} = 'ab'; c{3} = 2;");
    const struct {
        const char* function;
        const char* cells;
    } calls[] = {
        {"ischar", "{'a', 1, [], {1}, struct(), 'b', @size}"},
        {"isempty", "c"},
        {"numel", "c"},
        {"double", "{1, int8(2), 'a', true, []}"},
        {"double", "{1, 2i, 3, 4}"},
        {"double", "{1, 2, {3}, 4}"},
        {"double", "{1, [1 2]}"},
        {"real", "{1, int8(2)}"},
        {"int8", "{1, 2, 300}"},
        {"uint16", "{1, 70000, -1}"},
        {"single", "{1.5, 2}"},
        {"int64", "{1, -2}"},
        {"upper", "{'a', 'b', 'cd'}"},
        {"logical", "{1, 0, 2}"},
        {"feval", "{@() 1, @() error('my:own', 'boom')}"},
        {"feval", "{@() 1, @() numel(cd('m')), @() 3, @() 4}"},
        {"length", "{1:3, containers.Map({'a', 'b'}, {1, 2}), 'xy'}"},
    };
    std::vector<Case> cases;
    for (const auto& call : calls) {
        const std::string cells = std::string(", ") + call.cells + ")";
        cases.push_back({"outcome(@" + std::string(call.function) + cells,
                         "outcome(@(x) " + std::string(call.function) + "(x)" + cells});
    }
    // Both ways store a scalar alike, so each width of element is checked by value too.
    cases.push_back({"cellfun(@int8, {1, -2})", "int8([1 -2])"});
    cases.push_back({"cellfun(@char, {1000, 2000})", "char([1000 2000])"});
    cases.push_back({"cellfun(@single, {1.5, -2.25})", "single([1.5 -2.25])"});
    cases.push_back({"cellfun(@int64, {1, -2})", "int64([1 -2])"});
    cases.push_back({"cellfun(@feval, {@() 1, @() 2, @() fprintf('')})",
                     raises("KORVEX:cellfun:NoOutput", "index 3")});
    cases.push_back(
        {"outcome(@feval, {@() 1, @() numel(cd('m')), @() 3, @() 4})", "{[1 numel(cd) 100 4]}"});
    expectCases(cases);
}

// What a call leaves on its list of temporaries is freed as it returns, not when the loop ends.
TEST_F(Iteration, FreesWhatEachCallLeaves) {
    dispatcher::addBuiltin("leaveTemporaries",
                           [](int, kaArray* plhs[], int, const kaArray* prhs[]) {
                               (void)kaMalloc(10'000);
                               plhs[0] = kaCreateDoubleScalar(kaGetScalar(prhs[0]) + 1);
                               kaCreateDoubleScalar(0);
                           });
    run("c = cell(1, 200); for i = 1:200, c{i} = i; end");
    expectCases(
        {{"feature('mtic'); x = cellfun(@leaveTemporaries, c); m = feature('mtoc');"
          "{x, m.Peak < 100000}",
          "{2:201, true}"}});
}

TEST_F(Iteration, HandlesErrors) {
    writeFile("some.k", "function y = some(x)\nif x, y = x; end\n");
    expectCases({
        {"cellfun(@double, {1, {2}}, 'ErrorHandler', @(e, x) {e.identifier, e.index, x}, 'un', 0)",
         "{1, {'KORVEX:invalidConversion', 2, {2}}}"},
        {"cellfun(@double, {{}}, 'er', @(e, x) error('my:own', 'again'))", raises("my:own")},
        {"cellfun(@double, {{}})", raises("KORVEX:invalidConversion")},
        {"arrayfun(@some, [1 0])", raises("KORVEX:arrayfun:NoOutput", "index 2")},
        {"arrayfun(@some, [0 1])", raises("KORVEX:arrayfun:UnexpectedOutput", "index 2")},
        {"arrayfun(@some, [0 1], 'un', 0); ans", "{[], 1}"},
    });
}

TEST_F(Iteration, RefusesWhatDoesNotFit) {
    expectCases({
        {"cellfun(@(x) x, {1, 'a'})",
         raises("KORVEX:cellfun:MismatchInOutputTypes", "index 2, output 1 (double versus char)")},
        {"cellfun(@(x) x, {[1 2]})", raises("KORVEX:cellfun:NotAScalarOutput")},
        {"cellfun(@(x) x, {1, sparse(1)})", raises("KORVEX:cellfun:SparseNotSupported")},
        {"cellfun(@(x) x, {@size})", raises("KORVEX:cellfun:UnimplementedArrayType")},
        {"cellfun(@(x) struct(x, 1), {'a', 'b'})",
         raises("KORVEX:cellfun:structFieldNameMismatch", "'b' does not match previous name 'a'")},
        {"cellfun(@(x) x, {struct('a', 1), struct()})",
         raises("KORVEX:cellfun:structFieldNumberMismatch")},
        {"cellfun(@size, {1}, 2)", raises("KORVEX:cellfun:NotACell", "Input #3")},
        {"cellfun(@size, {1}, 'u', 0)", raises("KORVEX:cellfun:NotACell")},
        {"cellfun(@size, {1}, 'un', 2)",
         raises("KORVEX:cellfun:NotAParameterPair", "Input #4 expected to be a logical")},
        {"arrayfun(@size, 1, 'un', 2)",
         raises("KORVEX:arrayfun:InvalidInput", "size 1 in dimension 2. Input #3 has size 2.")},
        {"arrayfun(@size, 1, ones(1, 1, 2))",
         raises("KORVEX:arrayfun:InvalidInput", "had 2 dimensions")},
        {"arrayfun(1, 1)", raises("KORVEX:arrayfun:InvalidInput", "function handle")},
        {"arrayfun(@size, @size)", raises("KORVEX:arrayfun:UnsupportedType")},
        {"arrayfun(@size, sparse(1))", raises("KORVEX:arrayfun:SparseInputNotSupported")},
        {"structfun(@size, 1)", raises("KORVEX:structfun:NonStruct")},
        {"structfun(@size, struct('a', {1, 2}))", raises("KORVEX:structfun:NonScalar")},
        {"structfun(@size, struct(), struct())", raises("KORVEX:structfun:UnknownArguments")},
        {"structfun(@size)", raises("KORVEX:minrhs")},
    });
}

TEST_F(Iteration, AnswersNamedQueries) {
    run("c = cell(1, 5); c{2} = zeros(0, 5); c{3} = 1i * ones(2, 7, 3); c{4} = true; c{5} = {1};");
    expectCases({
        {"cellfun('isreal', c)", "logical([1 1 0 1 0])"},
        {"cellfun('isempty', c)", "logical([1 1 0 0 0])"},
        {"cellfun('islogical', c)", "logical([0 0 0 1 0])"},
        {"cellfun('isclass', c, 'double')", "logical([1 1 1 0 0])"},
        {"cellfun('length', c)", "[0 0 7 1 1]"},
        {"cellfun('ndims', c)", "[2 2 3 2 2]"},
        {"cellfun('prodofsize', c)", "[0 0 42 1 1]"},
        {"[cellfun('size', c, 2); cellfun('size', c, 1e300)]", "[0 5 7 1 1; 1 1 1 1 1]"},
        {"cellfun('size', c, 2.5)", raises("KORVEX:cellfun:InvalidThirdInput")},
        {"cellfun('size', c)", raises("KORVEX:cellfun:InvalidInput")},
        {"cellfun('Size', c, 1)", raises("KORVEX:cellfun:UnknownOption")},
        {"cellfun('isclass', c, 1)", raises("KORVEX:cellfun:InvalidString")},
        {"cellfun('length', 1)", raises("KORVEX:cellfun:InvalidSecondInput")},
        {"cellfun('length')", raises("KORVEX:cellfun:TooFewInputs")},
    });
}

}  // namespace
}  // namespace korvex::test
