#include "support/k_test.h"

namespace korvex::test {
namespace {

using Display = KTest;

TEST_F(Display, Codes) {
    run("x = [-31415.92653589793 0.5];");
    expectCases({
        {"format short; disp(x)", prints("   -31415.9265        0.5000\n")},
        {"format long; disp(x(1))", prints("-31415.92653589793\n")},
        {"format short e; disp(x)", prints("   -3.1416e+04    5.0000e-01\n")},
        {"format longe; disp(single(0.5))", prints("5.0000000e-01\n")},
        {"format shortg; disp(x)", prints("   -31416      0.5\n")},
        {"format LONG G; disp(x(1))", prints("-31415.9265358979\n")},
        {"format short eng; disp(x)", prints("   -31.416e+03    500.00e-03\n")},
        {"format longeng; disp(1500)", prints("1.500000000000000e+03\n")},
        {"format hex; disp(1); disp(int16(-2))", prints("3ff0000000000000\nfffe\n")},
        {"format bank; disp(x)", prints("   -31415.93        0.50\n")},
        {"format('+'); disp([x 0 2])", prints("-+ +\n")},
        {"format rat; disp([3.14159265358979 -0.75])", prints("   355/113      -3/4\n")},
        {"format rat; disp([2.9999999 999999999.5 -0.5])",
         prints("            3   1000000000         -1/2\n")},
        {"format debug; disp(0.1)", prints("0.10000000000000001\n")},
        {"disp(-0)", prints("-0\n")},
        {"format compact; y = 0.1", prints("y = 0.10000000000000001\n")},
        {"format; y", prints("y = 0.1000\n\n")},
        {"format e short", raises("KORVEX:invalidOption")},
        {"format(1)", raises("KORVEX:stringExpected")},
    });
}

TEST_F(Display, Classes) {
    run("format compact");
    expectCases({
        {"x = [1 -20; NaN Inf]", prints("x =\n     1   -20\n   NaN   Inf\n")},
        {"x = [1+2i; 10-30i]", prints("x =\n    1 +  2i\n   10 - 30i\n")},
        {"z = -3i", prints("z = 0 - 3i\n")},
        {"disp([5 -3i]); disp([-0 1.5])", prints("   5 + 0i   0 - 3i\n        0   1.5000\n")},
        {"x = int8([1 2])", prints("x = (1x2 int8)\n   1   2\n")},
        {"x = 2^40", prints("x = 1099511627776\n")},
        {"x = true", prints("x = 1 (logical)\n")},
        {"x = 'it''s'", prints("x = 'it''s'\n")},
        {"x = zeros(0, 3)", prints("x = [0x3 double]\n")},
        {"x = @size", prints("x = @size\n")},
        {"disp(['ab'; 'cd']); disp(''); disp({})", prints("ab\ncd\n")},
        {"disp(cat(3, [1 2], [3 40]))", prints("(:,:,1) =\n    1    2\n(:,:,2) =\n    3   40\n")},
        {"disp(sparse([0 5; 6 0]))", prints("   (2,1)   6\n   (1,2)   5\n")},
        {"disp({'größe', [1 2]; {1}, []})", prints("   'größe'      [1 2]\n   {1x1 cell}   []\n")},
        {"disp({'日本', 1; 'abcde', 2})", prints("   '日本'    1\n   'abcde'   2\n")},
        {"disp(struct('a', 1.5, 'name', ones(3)))",
         prints("      a: 1.5000\n   name: [3x3 double]\n")},
        {"disp(struct('a', {1, 2}))", prints("   1x2 struct with the fields\n      a\n")},
        {"disp(1e6 + (1:9))", printsPart("1000008\n Column 9:\n   1000009\n")},
    });
}

}  // namespace
}  // namespace korvex::test
