/*
 * Checks how K finds, calls and leaves functions: arguments and outputs, nested functions, global
 * and persistent variables, name lookup, handles and the error stack. The tests write small
 * K-files into the test's folder and then run tables of calls against them. Variables, the search
 * path and persistent values carry over from row to row, and in the lookup test from one table to
 * the next, so the order of rows is part of what is tested.
 */
#include "korvex/interpreter.h"

#include "support/k_test.h"

namespace korvex::test {
namespace {

class Functions : public KTest {
protected:
    /// A function of any inputs that answers with `tag`.
    void writeTagged(const std::string& path, const std::string& tag) {
        // The function inside is named f whatever the path, so a call can find it only by its file
        // name. The tag goes between quotes unchanged and must therefore hold no single quote.
        writeFile(path, "function r = f(varargin)\nr = '" + tag + "';\n");
    }
};

TEST_F(Functions, InputsAndOutputs) {
    // counts(1, 2, 3) with three outputs answers 3 inputs, 3 outputs and the rest {2, 3}. With its
    // two extra outputs it can fill three places at most, so asking for four fails and the message
    // names the fourth.
    writeFile("counts.k", R"(function [in, varargout] = counts(a, varargin)
        in = nargin;
        varargout = {nargout, varargin};
        if nargin > 0, return, end
        in = 'none';)");
    // Output a is set only when an input came, and b never; a call as a statement may leave both
    // unset, but x = lazy needs a.
    writeFile("lazy.k", "function [a, b] = lazy(x)\nif nargin, a = x; end");
    // Called as a statement, relay has nargout 0 and its target list is empty, yet the value of f
    // must still arrive in ans, here 5.
    writeFile("relay.k", "function varargout = relay(f, x)\n[varargout{1:nargout}] = f(x);");
    writeFile("script.k", "made = given + 1;");
    expectCases({
        {"[a, b, c] = counts(1, 2, 3); {a, b, c}", "{3, 3, {2, 3}}"},
        {"counts", "'none'"},
        {"[a, b] = relay(@(x) size(x), 1:3); relay(@numel, 1:5); [a b ans]", "[1 3 5]"},
        {"lazy", prints("")},
        {"given = 1; script; made", "2"},
        {"x = lazy;", raises("KORVEX:unassignedOutputs", "'a'")},
        {"[a, b, c, d] = counts(1);", raises("KORVEX:unassignedOutputs", "4")},
        {"x = str2func(1);", raises("KORVEX:unassignedOutputs", "str2func")},
        {"[a, b, c] = lazy(1);", raises("KORVEX:maxlhs")},
        {"lazy(1, 2)", raises("KORVEX:maxrhs")},
        {"script(1)", raises("KORVEX:scriptNotAFunction")},
    });
}

// An input left out is an error only once it is read, so defaults(1) and an unused y do no harm.
// The error differs from the one for an unknown name: uses has an input a, but nothing called b.
TEST_F(Functions, AnInputThatWasNotPassedCannotBeRead) {
    writeFile("add.k", "function r = add(a, b)\nr = a + b;");
    writeFile("defaults.k",
              "function r = defaults(a, b)\nif nargin < 2, b = 10; end\nr = {a, b, exist('a')};");
    // The code in how is evaluated inside a call that never receives a.
    writeFile("uses.k", "function uses(how, a)\neval(how);");
    writeFile("rest.k", "function r = rest(varargin)\nr = varargin;");
    writeFile("outer.k",
              "function r = outer(a)\nr = inner();\nfunction r = inner\nr = a;\nend\nend");
    // The handle must remember that a was not passed: later() itself succeeds, and only g()
    // raises.
    writeFile("later.k", "function r = later(a)\nr = @() a + 1;");
    expectCases({
        {"add(1)", raises("KORVEX:minrhs", "Not enough input arguments.")},
        {"defaults(1)", "{1, 10, 1}"},
        {"defaults()", raises("KORVEX:minrhs")},
        {"rest()", "{}"},
        {"f = @(x, y) x; f(1)", "1"},
        {"f()", raises("KORVEX:minrhs")},
        // However it is read: as a value, indexed, as a command, or as a package's name.
        {"uses('exist(''a'')')", prints("ans = 0\n\n")},
        {"uses('a = 1; disp(a)')", prints("1\n")},
        {"uses('a(1)')", raises("KORVEX:minrhs")},
        {"uses('x = [1, a];')", raises("KORVEX:minrhs")},
        {"uses('a x')", raises("KORVEX:minrhs")},
        {"uses('a.b.c')", raises("KORVEX:minrhs")},
        {"uses('b')", raises("KORVEX:undefinedName", "'b'")},
        {"outer(2)", "2"},
        {"outer()", raises("KORVEX:minrhs")},
        // An anonymous function made inside, called when the function has returned.
        {"g = later(1); g()", "2"},
        {"g = later(); g()", raises("KORVEX:minrhs")},
    });
}

// Each call of outer has its own total. The outer call reaches 1 + 2 + 10 = 13, then calls
// outer(@add), and that inner call uses the handle to add 100 to its caller's total, giving 113.
// The input x of add is its own variable, so the x of outer stays 'kept', while inner, nested in
// add, reads add's x.
TEST_F(Functions, NestedFunctionsShareTheirParentsVariables) {
    writeFile("outer.k", R"(function [total, escaped, x] = outer(visitCaller)
        total = 0;
        x = 'kept';
        cellfun(@add, {1, 2});
        feval(@() add(10));
        if nargin, visitCaller(100); else, outer(@add); end
        escaped = @add;
        function add(x)
            inner;
            function inner, total = total + x; end
        end
    end)");
    expectCases({
        {"[total, escaped, x] = outer; {total, x}", "{113, 'kept'}"},
        {"escaped(1)", raises("KORVEX:parentHasReturned", "outer/add")},
    });
}

TEST_F(Functions, GlobalAndPersistentVariables) {
    // On the first call count is empty; its sum is 0, so no special case is needed before adding
    // 1.
    writeFile("bump.k", R"(function r = bump
        global shared
        persistent count
        shared(end + 1) = 1;
        count = sum(count) + 1;
        r = count;)");
    // Clearing shared only cuts the caller's link, and the global goes on growing to three
    // elements. Clearing the global destroys the value, and only clearing functions sets count
    // back.
    expectCases({
        {"bump; bump; global shared, shared", "[1 1]"},
        {"clear shared, bump; global shared, {ans, shared}", "{3, [1 1 1]}"},
        {"clear global shared, shared = 'local'; {bump, shared}", "{4, 'local'}"},
        {"clear functions, bump", "1"},
        {"persistent p", raises("KORVEX:persistentOutsideFunction")},
    });
}

TEST_F(Functions, ArgumentsOutliveChangesToTheirVariables) {
    // This overwrites and then clears the cell array whose elements the caller is still passing,
    // so arguments must keep their values alive on their own: the sums stay 1275 and 1325.
    writeFile("spoil.k", "function x = spoil(x)\nglobal c\nc{2} = 0; clear global c");
    expectCases({
        {"global c, c = {1:50, 2:51}; cellfun(@(x) sum(spoil(x)), c)", "[1275 1325]"},
        {"global c, c = {1:50}; isequal(c{1}, spoil(1:50))", "true"},
        {"x = 1:50; x = [x, eval('x = 0; 7')]; x", "[1:50, 7]"},
    });
}

TEST_F(Functions, NamesResolveInOrder) {
    writeTagged("lib/pick.k", "path");
    writeTagged("lib/upper.k", "path");
    writeTagged("lib/@char/pick.k", "method");
    writeTagged("lib/@cell/upper.k", "method");
    writeTagged("lib/+p/+q/pick.k", "package");
    writeTagged("lib/private/pick.k", "private");
    writeFile("lib/friend.k", "function r = friend\nr = pick('a');");
    writeFile("lib/owner.k", "function r = owner\nr = @pick;\nfunction r = pick(x)\nr = 'sub';");
    // A private function wins for callers in its parent folder, even over the method for char. A
    // method is chosen if any argument has its class, also the second. The builtin upper beats the
    // file on the path but loses to the method for cell.
    expectCases({
        {"pick", raises("KORVEX:undefinedName")},
        {"addpath lib, {pick(1), pick(1, 'a'), friend, feval(owner, 'a')}",
         "{'path', 'method', 'private', 'sub'}"},
        {"{upper('a'), upper({'a'})}", "{'A', 'method'}"},
        {"f = @p.q.pick; {p.q.pick, p.q.pick(1)(1), f()}", "{'package', 'p', 'package'}"},
        {"p.q.none(1)", raises("KORVEX:undefinedName", "p.q.none")},
        {"feval('../lib/pick')", raises("KORVEX:undefinedName")},
        {"before = @pick; 1", "1"},
    });
    // From here the current folder has a pick too. It hides the one on the path for new calls, but
    // the handle made before keeps its function.
    writeTagged("pick.k", "current");
    expectCases({
        {"{pick, before()}", "{'current', 'path'}"},
        {"pick = 'variable'; pick(1)", "'v'"},
    });
}

TEST_F(Functions, BuiltinsAreBoundByClassAndOutputs) {
    expectCases({
        {"{char(@(x) x  +1), char(97)}", "{'@(x) x +1', 'a'}"},
        {"k = 2; f = functions(@() k); {f.type, f.workspace}", "{'anonymous', struct('k', 2)}"},
        {"functions(1)", raises("KORVEX:undefinedName", "double")},
        {"x = error('a:b', 'c');", raises("a:b")},
    });
}

// The three versions have the same length and follow each other at once, so neither the file's
// size nor a coarse time stamp could tell them apart.
TEST_F(Functions, ARewrittenFileIsReadAgain) {
    expectCases({
        {"r = []; for i = 1:3, id = fopen('f.k', 'w'); "
         "fprintf(id, 'function r = f\\nr = %d;', i); fclose(id); r(i) = f; end, r",
         "[1 2 3]"},
    });
}

TEST_F(Functions, ErrorsCarryTheStack) {
    writeFile("top.k", "function top\n\nhelper;\nfunction helper\nx = 1;\neval('x(2)');\n");
    expectCases({
        {"try, top, end, s = lasterror.stack; {s.name; s.line}", "{'helper', 'top'; 6, 3}"},
    });
}

TEST_F(Functions, AnAnonymousFunctionsTextCannotRunStatements) {
    using Vantrel::KException::KExceptionEnvelope;
    // The text must be one anonymous function and nothing more.
    EXPECT_THROW(inAnonymousFunction("@() 1; intruder = 1"), KExceptionEnvelope);
    // The refusal has to come before the second statement has run.
    EXPECT_FALSE(inIsDefinedVariable("intruder"));
}

}  // namespace
}  // namespace korvex::test
