// who and whos.

#include "support/k_test.h"

namespace korvex::test {
namespace {

using Listings = KTest;

// The rows share one session, so later ones use variables that earlier ones made. Names sort by
// character code, which puts GLOBAL and Z before ab.
TEST_F(Listings, WhoSelectsAndSorts) {
    // With no variables who prints nothing, and whos returns an empty struct that still has its 9
    // fields. After clear g the global itself lives on, so who('global') lists it.
    expectCases({
        {"who; whos", prints("")},
        {"{who(), size(whos()), numel(fieldnames(whos()))}", "{{}, [0 1], 9}"},
        {"global g; b = 1; ab = 2; Z = 3; GLOBAL = 4; who()", "{'GLOBAL'; 'Z'; 'ab'; 'b'; 'g'}"},
        {"who('*b', 'a*')", "{'ab'; 'b'}"},
        {"who('^[A-Z]$', '-REGEXP')", "{'Z'}"},
        {"who('GLOBAL')", "{'GLOBAL'}"},
        {"clear g; who('global')", "{'g'}"},
        {"[a, b] = who", raises("KORVEX:maxlhs")},
        {"who('-file', 'a', '-file', 'b', 1)", raises("KORVEX:stringExpected")},
    });
}

// The seven sorted names take two rows and four columns: a and b share the first column, and f
// stands alone in the last. Each name is padded to 10 characters, the 8 of eightchr and two
// spaces.
TEST_F(Listings, WhoFillsColumnsDownwards) {
    expectCases({
        {"a = 1; b = 1; c = 1; d = 1; e = 1; f = 1; eightchr = 1; who",
         prints("\nYour variables are:\n"
                "\na         c         e         f         "
                "\nb         d         eightchr  \n\n")},
    });
}

// Sizes line up at their first x, and four dimensions shrink to 4-D. A char takes 2 bytes, so
// 12x1x2 gives 48; a complex double takes 16, so 2x2 gives 64.
TEST_F(Listings, WhosPrintsATable) {
    const std::string table =
        "  Name       Size             Bytes  Class     Attributes     \n"
        "\n"
        "  e          1x0                  0  cell                     \n"
        "  n          4-D                  2  int8                     \n"
        "  s         12x1x2               48  char                     \n"
        "  zz         2x2                 64  double    global, complex\n"
        "\n";
    run("global zz; zz = [1 2; 3 4i]; s = char(ones(12, 1, 2)); e = cell(1, 0);"
        "n = int8(zeros(1, 1, 1, 2)); save f");
    // The clear makes sure that the second table comes from f, which must therefore keep the
    // global attribute too.
    expectCases({{"whos", prints(table)}, {"clear; whos -file f", prints(table)}});
}

// inner lists its own z and the p that it shares with outer, each under the function that owns it.
// It also sets w, the output of outer, which the second row then reads.
TEST_F(Listings, WhosGroupsTheVariablesOfNestedFunctions) {
    writeFile("outer.k", R"(function w = outer()
persistent p
p = 1;
inner();
    function inner()
        z = 'ab';
        whos p z
        w = whos('p');
    end
end
)");
    expectCases({
        {"w = outer();", prints("  Name      Size            Bytes  Class     Attributes\n"
                                "\n"
                                "  ---- outer/inner ------------------------------------\n"
                                "  z         1x2                 4  char                \n"
                                "\n"
                                "  ---- outer ------------------------------------------\n"
                                "  p         1x1                 8  double    persistent\n"
                                "\n")},
        {"w",
         "struct('name', 'p', 'size', [1 1], 'bytes', 8, 'class', 'double', 'global', false,"
         "'sparse', false, 'complex', false,"
         "'nesting', struct('function', 'outer', 'level', 1), 'persistent', true)"},
    });
}

TEST_F(Listings, WhosAsksAnObjectForItsSizeAndClass) {
    // Each call overwrites the same method, so the one that throws is still in place for the last
    // check of the test.
    const auto withClassMethod = [&](const std::string& body, const char* expected) {
        writeFile("@inputParser/class.k", "function c = class(p)\n" + body + "\n");
        expectCases({{"addpath .; w = whos('p'); w.class", expected}});
    };
    run("m = containers.Map({1, 2, 3}, {4, 5, 6}); p = inputParser; save f");
    // The map of three keys has the size [3 1] in the workspace, but from the file its size is [],
    // which the table shows as a dash.
    expectCases({
        {"w = whos('m'); {w.size, w.class, w.bytes}", "{[3 1], 'containers.Map', NaN}"},
        {"w = whos('-file', 'f', 'm'); w.size", "[]"},
        {"whos -file f m", printsPart("  m          -                     containers.Map")},
    });
    // Text is taken as the class name, an empty answer shows as unassigned, and a number or an
    // error falls back to the real class.
    withClassMethod("c = 'mine';", "'mine'");
    withClassMethod("c = [];", "'(unassigned)'");
    withClassMethod("c = 5;", "'inputParser'");
    withClassMethod("error('no:class', 'Not now.');", "'inputParser'");
    expectCases({{"w = whos('-file', 'f', 'p'); w.class", "'(unknown)'"}});
}

TEST_F(Listings, FindsAndChecksTheFile) {
    writeFile("text.txt", "1 2 3");
    // The directory has the extension and the plain file has not, so isADirectory shows which of
    // the two names is taken.
    writeFile("folder.wkd/file", "");
    writeFile("folder", "1 2 3");
    // This creates the folder lib, which the save of lib/far needs.
    writeFile("lib/empty", "");
    run("global g; g = sparse(1i); n = 1; save f; save lib/far n; addpath lib");
    expectCases({
        {"who('-FILE', 'f', '-file')", "{'g'; 'n'}"},
        {"who('-file', 'global', 'f.wkd')", "{'g'}"},
        {"whos -file f g", printsPart("global, sparse, complex\n")},
        {"who('-file', 'far')", "{'n'}"},
        {"who -file", raises("KORVEX:whos:fileNameIsEmpy")},
        {"who -file f -file g", raises("KORVEX:whos:multipleFilesDetected")},
        {"who -file none", raises("KORVEX:whos:fileIsNotThere", "none.wkd")},
        {"who -file text.txt", raises("KORVEX:whos:notValidWkdFile")},
        {"who -file folder", raises("KORVEX:whos:isADirectory")},
    });
}

}  // namespace
}  // namespace korvex::test
