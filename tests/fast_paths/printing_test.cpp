// sprintf writes its digits straight into UTF-16 text, and fprintf into a file's bytes, each by a
// way of its own: both must give the same text.
#include "support/k_test.h"

namespace korvex::test {
namespace {

using Printing = KTest;

TEST_F(Printing, AFileGetsTheTextThatSprintfGives) {
    writeFile("printed.k",
              "function s = printed(varargin)\nf = fopen('printed.txt', 'w');\n"
              "fprintf(f, varargin{:});\nfclose(f);\nf = fopen('printed.txt');\n"
              "s = [char(zeros(1, 0)) fread(f, [1 Inf], '*char')];\nfclose(f);\n");
    run("v = [0 -0 7 -10 99 -100 0.5 2.5 -0.0625 9.9996 1e-4 4294967295 4294967296 -4294967296 "
        "2^53 -2^53 1e15 1e22 123456789.125 -99.9999996 18446744073709.56 NaN -Inf Inf 1e308 "
        "5e-324];");
    std::vector<Code> codes;
    for (const char* format :
         {"%d|", "%i,", "%u ", "%x|%X|%o|", "%5d|%-5d|%05d|%+d|% d|", "%e|", "%.0e|%.3E|", "%f|",
          "%.0f|%.2f|%12.4f|%-12.1f|%+015.3f|", "%g|%G|", "%.1g|%.17g|%#g|", "%#.0f|%#x|%#o|",
          "%10.3s|", "%c", "%ld|%lu|%lx|", "%bx|%tx|", "%*d|%-*.*f|", "%3$d %1$d|"}) {
        codes.push_back("$$(" + literal(format) + ", v)");
    }
    codes.push_back("$$('%d and %s\\n', 12, 'text', 1.5, 'more')");
    codes.push_back("$$('%s|%d|', 'ab', int8(-7), uint64(18446744073709551615), true)");
    codes.push_back("$$('%4100d|%-3000.2f|', 7, -2.5)");
    expectBothWays({"sprintf", "printed"}, codes);
}

}  // namespace
}  // namespace korvex::test
