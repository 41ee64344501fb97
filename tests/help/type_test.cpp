// type and dbtype.

#include "path_test.h"

namespace korvex::test {
namespace {

using Type = PathTest;

TEST_F(Type, PrintsFilesOrSaysWhyNot) {
    // The bare `f` and `f.k` stand side by side because `type f` prints the first and `dbtype f`
    // the second. The percent sign must not act as a format, and the carriage return is dropped.
    writeFiles({
        {"lib/f", "bare 100%s\r\n"},
        {"lib/f.k", "code\n"},
        {"lib/@c/m.k", "method\n"},
        {"lib/a.plxa64", ""},
        {"lib/b.bdg", ""},
        {"lib/c.w", ""},
    });
    setPath({"lib"});
    // An empty name prints nothing, and `/dev/zero` must be refused before reading, since it has
    // no end.
    expectCases({
        {"type f '' f.k m", prints("\nbare 100%s\n\n\ncode\n\n\nmethod\n\n")},
        {"dbtype f", prints("\n1     code\n\n")},
        {"type sprintf if",
         prints("'sprintf' is a built-in function.\n'if' is a built-in function.\n")},
        {"type a b c", prints("'a' is a PLX-file.\n'b' is a BDG-file.\n'c' is a W-file.\n")},
        {"type lib", raises("KORVEX:type:fileNotFound", "File 'lib' not found.")},
        {"type /dev/zero", raises("KORVEX:type:fileNotFound")},
        {"type(1)", raises("KORVEX:stringExpected")},
        {"type", raises("KORVEX:minrhs")},
    });
}

TEST_F(Type, DbtypePrintsRangesOfLines) {
    const std::string longLine(3000, 'x');
    writeFiles({{"f.k", "a\nb\n" + longLine + "\nd"}, {"self.k", "function self\ndbtype 2\n"}});
    // The huge upper bound stops at the last line. That line has no newline of its own, so the
    // closing newline ends it and no blank line follows. A range may be split over arguments and
    // come before the name. Without a name, the running function's file is printed, and outside a
    // function nothing is.
    expectCases({
        {"dbtype f 2", prints("\n2     b\n\n")},
        {"dbtype 1 :2 f", prints("\n1     a\n2     b\n\n")},
        {"dbtype f 3:99999999999999999999999", prints("\n3     " + longLine + "\n4     d\n")},
        {"dbtype f 5", raises("KORVEX:dbtype:dbLineBeyondEnd")},
        {"self", prints("\n2     dbtype 2\n\n")},
        {"dbtype 2", prints("")},
    });
    for (const std::string range : {"0", "3:2", "2:", ":2", "2x"}) {
        expectCases({{"dbtype('f', '" + range + "')", raises("KORVEX:invalidOption")}});
    }
}

}  // namespace
}  // namespace korvex::test
