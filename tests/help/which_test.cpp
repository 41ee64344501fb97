// which and exist.

#include "path_test.h"

namespace korvex::test {
namespace {

/// A function that tells which file it is.
std::pair<std::string, std::string> tellsItself(const std::string& path) {
    // The function needs the bare name: `b/@cell/f.k` gives `f`. It returns its path as written
    // here, so a call's result can be compared with the answer of `which`.
    const std::string name = kpChangeFileExtension(kpSeparatePathName(path).name, "");
    return {path, "function r = " + name + "(varargin)\nr = '" + path + "';\n"};
}

// Sets up two path folders in which `f` exists as a plain function twice, as a private function
// and as a method, so that every test can ask which one wins.
class Which : public PathTest {
protected:
    Which() {
        // `main` evaluates the code it is given after setting `local`, so a case can ask its
        // question from inside a function that has a variable, a nested function and two
        // subfunctions.
        writeFiles({
            tellsItself("a/f.k"),
            tellsItself("b/f.k"),
            tellsItself("a/private/f.k"),
            tellsItself("b/@cell/f.k"),
            tellsItself("b/@char/only.k"),
            tellsItself("b/+p/g.k"),
            tellsItself("b/sprintf.k"),
            {"a/main.k",
             "function r = main(code)\n"
             "local = 1;\neval(code);\n"
             "function inner\nend\n"
             "end\n"
             "function sub\nend\nfunction other\nend\n"},
            {"b/plug.plxa64", ""},
            {"b/plug.k", ""},
            {"b/model.bdg", ""},
            {"b/packed.w", ""},
            {"b/notes.txt", ""},
            {"here/file", ""},
        });
        // The files come first, since they bring the folders into being. As `a` precedes `b`,
        // `a/f.k` hides `b/f.k`.
        setPath({"a", "b"});
    }
};

TEST_F(Which, AgreesWithWhatACallRuns) {
    // Runs the call and asks `which` about the same text. Both must name one file, the first
    // relative to the test's folder and the second in full.
    const auto expectAgreement = [&](const std::string& call, const std::string& file) {
        EXPECT_EQ(textOf(call), file);
        EXPECT_EQ(textOf("which(" + literal(call) + ")"), rooted("$/" + file));
    };
    expectAgreement("f", "a/f.k");
    expectAgreement("f(1, ('a'))", "a/f.k");
    // The cell argument picks the method in `@cell` over `a/f.k`, even from second place. The char
    // in the case before changes nothing, as `@char` has no `f`. The trailing blank must not
    // matter.
    expectAgreement("f(1, {2}) ", "b/@cell/f.k");
    expectAgreement("p.g", "b/+p/g.k");
    // A file that turns up in the current folder goes ahead of the path, and answers found earlier
    // must not hide it.
    writeFiles({tellsItself("f.k")});
    EXPECT_EQ(numberOf("exist('f')"), 2);
    expectAgreement("f", "f.k");
}

TEST_F(Which, ReturnsPaths) {
    // With an output, `which` gives bare paths without remarks, and a miss gives an empty string,
    // or an empty cell with `-all`. A name with its extension matches files in the path folders,
    // so `f.k` leaves out the method and the private function. `only` is found by name alone, but
    // `only(1)` is not, since a number does not lead to `@char`.
    expectCases({
        {"which('f', '-ALL')",
         rooted("{'$/a/f.k'; '$/b/f.k'; '$/b/@cell/f.k'; '$/a/private/f.k'}")},
        {"which('-all', 'f.k')", rooted("{'$/a/f.k'; '$/b/f.k'}")},
        {"which('plug', '-all')", rooted("{'$/b/plug.plxa64'; '$/b/plug.k'}")},
        {"which('b/f')", rooted("'$/b/f.k'")},
        {"which('cell/f')", rooted("'$/b/@cell/f.k'")},
        {"which('only')", rooted("'$/b/@char/only.k'")},
        {"which('only(1)')", "''"},
        {"which('notes.txt')", rooted("'$/b/notes.txt'")},
        {"which('sprintf')", "'built-in (sprintf)'"},
        {"which('while')", "['built-in (' rootdirectory '/toolbox/korvex/lang/while)']"},
        {"r = 1; which('r')", "'variable'"},
        {"m = containers.Map; which('keys(m)')", "'built-in (containers.Map.keys)'"},
        {"which('nothing')", "''"},
        {"which('nothing', '-all')", "{}"},
    });
}

TEST_F(Which, LooksFromAContext) {
    // `main.k` lies in `a` and so sees `a/private`, while `plug` lies in `b` and gets `a/f.k`.
    // `-subfun` leaves out `main` itself and the nested `inner`. Outside `main`, the name `sub` is
    // not found.
    expectCases({
        {"which('f', 'in', 'main')", rooted("'$/a/private/f.k'")},
        {"which('sub', 'main')", rooted("'$/a/main.k'")},
        {"which('main>inner')", rooted("'$/a/main.k (main/inner)'")},
        {"which('f', 'in', 'plug')", rooted("'$/a/f.k'")},
        {"which('-subfun', 'main')", "{'sub'; 'other'}"},
        {"which -subfun main", prints("sub\nother\n")},
        {"which -subfun nothing", prints("")},
        {"which sub", prints("'sub' not found.\n")},
        {"which f in nothing", prints("'nothing' not found.\n")},
        {"main('which local')", prints("local is a variable.\n")},
        {"main('which inner')",
         prints(rooted("$/a/main.k (main/inner)  % Nested function in main\n"))},
        {"main('which sub')", prints(rooted("$/a/main.k  % Subfunction of main\n"))},
        {"main('r = which(''f'');')", rooted("'$/a/private/f.k'")},
    });
}

TEST_F(Which, AnswersARunningFunctionWhoseFileIsBeingEdited) {
    // The text is run inside `main` and overwrites `main.k` with a lone parenthesis, which does
    // not parse. `exist` must then still find `sub` through the running function.
    run("spoil = 'id = fopen(which(''main''), ''w''); fprintf(id, ''(''); fclose(id);';");
    expectCases({{"main([spoil 'r = exist(''sub'');'])", "2"}});
}

TEST_F(Which, MarksWhatIsShadowed) {
    // The order of the cases matters: the variable `f` set in the fourth remains for the last,
    // where it shadows even the private function. Remarks line up two blanks after the longest
    // path, so `$/b/f.k` is followed by ten.
    expectCases({
        {"which f -all", prints(rooted("$/a/f.k\n"
                                       "$/b/f.k          % Shadowed \n"
                                       "$/b/@cell/f.k    % cell method\n"
                                       "$/a/private/f.k  % Private to a\n"))},
        {"which f in main -all", prints(rooted("$/a/private/f.k  % Private to a\n"
                                               "$/a/f.k          % Shadowed \n"
                                               "$/b/f.k          % Shadowed \n"))},
        {"which sprintf -all", printsPart(rooted("built-in (sprintf)\n$/b/sprintf.k  % Shadowed"))},
        {"f = 1; which f -all",
         printsPart(rooted("f is a variable.\n$/a/f.k          % Shadowed"))},
        {"which f -all", printsPart("% Shadowed and private to a\n")},
    });
}

TEST_F(Which, ChecksArguments) {
    // A name in a call's argument list must be a defined variable, so `f(nothing)` raises an
    // error, whereas the unbalanced `f)` is taken as a plain name that is not found.
    expectCases({
        {"which -all", raises("KORVEX:minrhs")},
        {"which f -all -all", raises("KORVEX:invalidOption")},
        {"which -subfun f -all", raises("KORVEX:invalidOption")},
        {"which f g h", raises("KORVEX:tooManyNames")},
        {"which f in g h", raises("KORVEX:tooManyNames")},
        {"which('main>(1)')", raises("KORVEX:dispatcher:invalidFunctionName")},
        {"which(1)", raises("KORVEX:stringExpected")},
        {"which f(nothing)", raises("KORVEX:undefinedName")},
        {"which('f)')", prints("'f)' not found.\n")},
    });
}

TEST_F(Which, ExistTellsTheKindOfAName) {
    // The folders `both` and `model` share their names with a code file and a BDG-file, to show
    // which kind wins.
    writeFiles({tellsItself("both.k"), {"both/file", ""}, {"model/file", ""}});
    run("f = 1;");
    const std::string everyQuestion =
        "[exist(n) exist(n, 'var') exist(n, 'file') exist(n, 'builtin') exist(n, 'dir') exist(n, "
        "'class')]";
    // Without a type word, the folder `both` beats `both.k` and gives 7, but `model.bdg` beats the
    // folder `model` and gives 4. Asked for a file, `sprintf` gives 2 because of `b/sprintf.k`.
    const std::pair<std::string, std::string> cases[] = {
        // Without a type word, then with each.
        {"f", "1  1 2 0 0 0"},
        {"p.g", "2  0 2 0 0 0"},
        {"cell/f", "2  0 2 0 0 0"},
        {"notes.txt", "2  0 2 0 0 0"},
        {"here/file", "2  0 2 0 0 0"},
        {"plug", "3  0 3 0 0 0"},
        {"model", "4  0 4 0 7 0"},
        {"sprintf", "5  0 2 5 0 0"},
        {"while", "5  0 0 5 0 0"},
        {"packed", "6  0 6 0 0 0"},
        {"here", "7  0 7 0 7 0"},
        {"both", "7  0 2 0 7 0"},
        {"containers.Map", "8  0 0 0 0 8"},
        {"only", "0  0 0 0 0 0"},
        {":", "0  0 0 0 0 0"},
        {"/dev/null", "0  0 0 0 0 0"},
    };
    for (const auto& [name, codes] : cases) {
        expectCases({{"n = '" + name + "'; " + everyQuestion, "[" + codes + "]"}});
    }
    // The cases below depend on the move. From inside `here` that name no longer leads to a
    // folder, while `a` is still found through the path.
    ASSERT_FALSE(kpSetCWDName("here"));
    // Inside `main`, `f` gives 2 and not 1, because the variable `f` belongs to the caller's
    // workspace. Type words are matched with their case, so `File` is refused.
    expectCases({
        {"[exist('a', 'dir') exist('here', 'dir')]", "[7 0]"},
        {"main('r = [exist(''local'') exist(''sub'') exist(''f'')];')", "[1 2 2]"},
        {"[exist([]) exist(1, '')]", "[0 0]"},
        {"exist(1)", raises("KORVEX:exist:firstInputString")},
        {"exist('f', 'File')", raises("KORVEX:exist:secondOptionalInputString")},
        {"exist('f', 1)", raises("KORVEX:exist:secondOptionalInputString")},
    });
}

}  // namespace
}  // namespace korvex::test
