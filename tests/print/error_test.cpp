/*
 * Runs short pieces of interpreter code that raise errors or that read and set the last error and
 * warning, and compares what comes out. A case pairs the code with an expected result: an
 * expression for its value, or an outcome made by raises or warns. Cases of one test share a
 * workspace and the last-error state, so their order matters: e and s, for instance, are set in
 * one case and read in later ones.
 */
#include <string>

#include "support/k_test.h"

namespace korvex::test {
namespace {

class Errors : public KTest {};

/// Code that fails with exactly this message and identifier.
Case fails(const std::string& code, const std::string& message, const std::string& identifier,
           std::source_location place = std::source_location::current()) {
    // Resetting first means that code which raises nothing yields two empty texts. An expectation
    // of "" and "" therefore says that the code must run without an error.
    return {"lasterror('reset'); try, " + code + "; catch, end; [m, id] = lasterr; {m, id}",
            "{" + literal(message) + ", " + literal(identifier) + "}", place};
}

TEST_F(Errors, ErrorFormatsOnlyWhenItHasMoreThanOneArgument) {
    // A sole argument is taken as it stands, so its %d and backslash survive. A further argument
    // turns formatting on even when it is empty: \x41 becomes A, %% becomes %, and %d prints
    // nothing for [], which leaves "xA%.".
    expectCases({
        fails("error('100%d\\n')", "100%d\\n", ""),
        fails("error('bad: %s %d', 'x', 3)", "bad: x 3", ""),
        fails("error('a:b', 'x\\x41%%%d.', [])", "xA%.", "a:b"),
        fails("x = error('a:b', 'with an output')", "with an output", "a:b"),
        fails("error(struct('message', '%d', 'identifier', 'a:b'))", "%d", "a:b"),
        fails("error(''); error(struct('a', {})); error([], 1)", "", ""),
        {"error('a:b')", raises("KORVEX:error:badMessageArgument")},
        {"error('a:b', '%d', [1; 2])", raises("KORVEX:error:nonScalarInput")},
        {"error(struct('message', 'x'), 1)", raises("KORVEX:error:unexpectedArguments")},
        {"error(1)", raises("KORVEX:error:invalidMessageType")},
    });
}

TEST_F(Errors, LongTextsAreCutOnlyAtTheLimit) {
    // 2 + 2045 makes 2047 characters, the longest identifier accepted; one more b is refused.
    const std::string longest = "a:" + std::string(2045, 'b');
    // A text cut to 8191 characters keeps its start, so the padded x at the far end is lost. In
    // the warning, 682 euro signs take 2046 bytes of UTF-8, and one more would make 2049.
    expectCases({
        fails("error('€€€€')", "€€€€", ""),
        fails("error('%s', '€€€€')", "€€€€", ""),
        fails("error('%9000s', 'x')", std::string(8191, ' '), ""),
        {"warning('%s', char(8364 + zeros(1, 700))); numel(lastwarn)", warns("", "682")},
        {"error('" + longest + "', 'x')", raises(longest)},
        {"error('" + longest + "b', 'x')", raises("KORVEX:error:identifierTooLong", "2047")},
    });
}

TEST_F(Errors, AssertRaisesForAFalseCondition) {
    // The arguments after a true condition are not checked, hence the harmless {}. The number 1
    // and a pair of true values both fail as conditions, because one is no logical and the other
    // no scalar.
    expectCases({
        fails("assert(true, {})", "", ""),
        fails("assert(false)", "Assertion failed.", "KORVEX:assert:failed"),
        fails("assert(1 > 2, 'a:b', 'got %d', 1)", "got 1", "a:b"),
        {"assert(1)", raises("KORVEX:assert:LogicalScalar")},
        {"assert([true true])", raises("KORVEX:assert:LogicalScalar")},
        {"assert(false, '')", raises("KORVEX:assert:emptyMessageNotAllowed")},
    });
}

TEST_F(Errors, StructsAreCheckedInTheNameOfTheCaller) {
    // A cell passed for file makes struct build an array, one element per cell entry. {'f', 'g'}
    // thus gives a row, refused as a stack, while {'f'; 2} gives a column, whose second element
    // then has a bad file.
    run("stacked = @(file, name, line) "
        "struct('stack', struct('file', file, 'name', name, 'line', line));");
    const std::pair<const char*, const char*> faults[] = {
        {"struct('message', {'a', 'b'})", "nonScalarInput"},
        {"struct('identifier', 'plain')", "badIdentifier"},
        {"struct('message', 1)", "badMessage"},
        {"struct('stack', 1)", "badStack"},
        {"stacked({'f', 'g'}, 'n', 1)", "badStack"},
        {"struct('stack', struct('file', 'f', 'name', 'n'))", "badStackFile"},
        {"stacked({'f'; 2}, 'n', 1)", "badStackFile"},
        {"stacked('f', 1, 1)", "badStackName"},
        {"stacked('f', 'n', int8(1))", "badStackLine"},
    };
    // The identifier is built from the caller's name, so the 9 faults give 27 cases and show that
    // the three functions apply the same checks.
    for (const std::string caller : {"error", "rethrow", "lasterror"}) {
        for (const auto& [argument, mnemonic] : faults) {
            expectCases(
                {{caller + "(" + argument + ")", raises("KORVEX:" + caller + ":" + mnemonic)}});
        }
    }
    expectCases({
        {"rethrow('x')", raises("KORVEX:rethrow:invalidInputType")},
        {"lasterror('clear')", raises("KORVEX:lasterror:nonStructureInput")},
    });
}

TEST_F(Errors, AnErrorCarriesItsCallStackThroughRethrow) {
    writeFile("outer.k", "function outer\ninner\n\nfunction inner\n\nerror('a:b', 'deep')\n");
    writeFile("again.k", "function again(e)\nrethrow(e)\n");
    // The first case leaves e and s for the next two. Rethrowing e keeps its old stack, so again
    // does not appear in it; a struct without a stack gets the place of the rethrow instead.
    expectCases({
        {"try, outer; catch, e = lasterror; end; s = e.stack; "
         "{size(s), s(1).name, s(1).line, s(2).name, s(2).line}",
         "{[2 1], 'inner', 6, 'outer', 2}"},
        {"s(1).file", literal((folder() / "outer.k").string())},
        {"try, again(e); catch, end; lasterror", "e"},
        {"try, again(struct('message', 'x')); catch, e = lasterror; end; e.stack.name", "'again'"},
    });
}

TEST_F(Errors, QueriesAnswerWithTheStateBeforeTheirChange) {
    // A call that sets the state returns what was there before, so 'two' is stored while 'one'
    // comes back. The case after the reset depends on it: it expects the empty texts and the
    // 0-by-1 stack that the reset leaves.
    expectCases({
        {"lasterr('one', 'a:b'); [m, id] = lasterr('two'); {m, id}", "{'one', 'a:b'}"},
        {"lasterr('three', 'plain')", raises("KORVEX:badMessageIdentifier", "'plain'")},
        {"lasterr(1)", raises("KORVEX:stringExpected")},
        {"lasterror(struct('message', 'm')); e = lasterror('ReSeT'); e.message", "'m'"},
        {"e = lasterror; {fieldnames(e), e.message, e.identifier, size(e.stack)}",
         "{{'message'; 'identifier'; 'stack'}, '', '', [0 1]}"},
        {"lastwarn('one', 'a:b'); [m, id] = lastwarn('two'); [n, j] = lastwarn(''); {m, id, n, j}",
         "{'one', 'a:b', 'two', ''}"},
        {"lastwarn('x', 'plain')", raises("KORVEX:badMessageIdentifier")},
    });
}

TEST_F(Errors, LasterrDropsTheHostsLink) {
    const std::string link = "<a href=\"source:" + (folder() / "f.k").string() + ":3\">";
    const std::string crossed = "</a> " + link;
    writeFile("f.k", "function f\n\nvalidateattributes(1, {'numeric'}, {'even'}, 'f')\n");
    // Links are switched on just while f fails, so the stored message holds one when the cases
    // read it.
    run("feature('hotlinks', 1); try, f; catch, end; feature('hotlinks', 0);");
    expectCases({
        {"lasterr", "'f: Expected input to be even.'"},
        {"lasterr('-hotlinks')", literal(link + "f</a>: Expected input to be even.")},
        {"lasterr(" + literal(crossed) + "); lasterr", literal(crossed)},
        {"lasterr('-HOTLINKS'); lasterr", "'-HOTLINKS'"},
    });
}

}  // namespace
}  // namespace korvex::test
