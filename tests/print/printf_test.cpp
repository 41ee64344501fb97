/*
 * Checks formatted output by sprintf, sprintfc and fprintf, from the parsing of a format to the
 * bytes in a file. Most tests list cases of interpreter code with the expected value or outcome;
 * the numeric ones take their expectation from utSprintf, given the same format and values.
 * Formatting that stops early still returns the text made so far along with a reason, and both are
 * compared. In the file tests, cases share the handle f and its error state, so they have to run
 * in the order given.
 */
#include <cmath>
#include <string>

#include "support/k_test.h"

namespace korvex::test {
namespace {

class Printf : public KTest {};

/// A call of sprintf that ends early, with the text so far and the reason.
Case stops(const std::string& arguments, const std::string& text, const std::string& reason,
           std::source_location place = std::source_location::current()) {
    // The leading > makes the result non-empty, so a call that printed nothing compares equal
    // whatever the size of its empty text.
    return {"[s, m] = sprintf(" + arguments + "); {['>' s], m}",
            "{" + literal(">" + text) + ", " + literal(reason) + "}", place};
}

TEST_F(Printf, RepeatsTheFormatOverAllElements) {
    // Elements are taken column by column, so [1 3; 2 4] prints as 1,2,3,4, and a complex number
    // gives its real part. With arguments that are all empty, %5d prints nothing at all while %3s
    // still pads to three blanks. In '%3$*1$.*2$f' the width is 6, the precision 1 and the value
    // 2.25, printed as 2.2 after three blanks; the 99 goes unused.
    expectCases({
        {"sprintf('%d,', [1 3; 2 4], int8(5), true, single(7), 8 + 9i)", "'1,2,3,4,5,1,7,8,'"},
        {"sprintf('%s=%d\\t100%%\\x41', 'x', 3)", "['x=3' char(9) '100%A']"},
        {"sprintf('%d|%5d|%3s|', [], '', [])", "'||   |'"},
        {"sprintf('abc', [], [])", "'abcabc'"},
        {"sprintf('%2$s %1$s %2$s', 'a', 'bc')", "'bc a bc'"},
        {"sprintf('%3$*1$.*2$f', 6, 1, 2.25, 99)", "'   2.2'"},
        {"[s, m] = sprintf('%d', []); {s, m}", "{char(zeros(1, 0)), ''}"},
        {"sprintf('a\\qb')", warns("KORVEX:printf:BadEscapeSequenceInFormat", "'a'")},
    });
}

TEST_F(Printf, StopsAndSaysWhy) {
    const std::string invalid = "Invalid format.";
    // Running out of elements within a later pass keeps what that pass printed: [1 2 3] gives "1
    // 2;" and then "3 ". The width -2147483648 is refused although negative widths are allowed,
    // since its magnitude does not fit in an int.
    expectCases({
        stops("'%d %d;', [1 2 3]", "1 2;3 ", "Empty argument."),
        stops("'%s-%s;', 'a'", "a-", "Not enough arguments for format."),
        stops("'abc', 5", "abc", "Matching failure in format."),
        stops("'%1$d', [1 2]", "",
              "Numbered argument specification may not be used with nonscalar arguments."),
        stops("'%1$d%3$d', 1, 2", "1",
              "Numbered argument specification greater than number of arguments."),
        stops("''", "", invalid),
        stops("'%d,%y', [1 2]", "1,", invalid),
        stops("'%1$d %d', 1, 2", "1 ", invalid),
        stops("'%1$*d', 1, 2", "", invalid),
        stops("'%*d', NaN, 1", "", "Bad width - NaN."),
        stops("'%*d', -Inf, 1", "", "Bad width - -Inf."),
        stops("'%*d', [], 1", "", "Bad width - empty argument."),
        stops("'%*d', -2147483648, 1", "", "Bad width - outside range of integer."),
        stops("'%.*f', Inf, 1", "", "Bad precision - Inf."),
        stops("'%.*f', -2147483648, 1", "", "Bad precision - outside range of integer."),
    });
    // Several of these are valid in C, such as %lf and %lld, but end the output here. The a in
    // front shows that the text before a bad directive is still written.
    for (const std::string bad : {"%", "%5%", "%--5d", "%bd", "%lf", "%hs", "%.1c", "%n", "%lld"}) {
        expectCases({stops("'a" + bad + "', 1", "a", invalid)});
    }
}

TEST_F(Printf, ShowsWhatAConversionCannotHoldInAnotherWay) {
    // A number that does not fit the integer type of its conversion is printed in exponent form:
    // 2^31 is too big for %d but not for %ld. Flags, width and precision carry over, so '%09.1d'
    // of 0.25 gives 2.5e-01 padded with zeros to nine places. Infinity is padded with blanks even
    // under the 0 flag. A negative width taken from an argument aligns to the left, and a negative
    // precision counts as none.
    expectCases({
        {"sprintf('%d %ld', 2^31, 2^31)", "'2.147484e+09 2147483648'"},
        {"sprintf('%d %hd %hu', -2^31, -32769, 65535)", "'-2147483648 -3.276900e+04 65535'"},
        {"sprintf('%ld %ld', -2^63, 2^63)", "'-9223372036854775808 9.223372e+18'"},
        {"sprintf('%lu %lu', 2^63, 2^64)", "'9223372036854775808 1.844674e+19'"},
        {"sprintf('%X %c %s', -1, 65536, 3.5)", "'-1.000000e+00 6.553600e+04 3.500000e+00'"},
        {"sprintf('%09.1d', 0.25)", "'002.5e-01'"},
        {"sprintf('%-5d|%+f|% g|%06.1f|%+s', NaN, Inf, Inf, -Inf, NaN)",
         "'NaN  |+Inf| Inf|  -Inf|NaN'"},
        {"sprintf('%*d|%.*f|%.-3f|%.f', -4, 7, -2, 1.5, 1, 2.5)", "'7   |1.500000|1.000000|2'"},
    });
}

TEST_F(Printf, PrintsTextAndCharacterCodes) {
    const std::string notChar = "KORVEX:sprintf:InputForPercentSIsNotOfClassChar";
    // %d takes one character of a text as its code and leaves the rest to the %s that follows:
    // 'abc' gives 97 and then bc. A zero ends the text that %s prints. Among the numbers, 65601 is
    // 65536 + 65 and comes out as A, while 0.5 is no character code and is printed as a number.
    expectCases({
        {"sprintf('%.2s|%05s|%-4s|%03c|%-3c|', 'abcd', 'ab', 'é€', 65, 'z')",
         "'ab|000ab|é€  |00A|z  |'"},
        {"sprintf('%d %s', 'abc')", "'97 bc'"},
        {"sprintf('%s|', ['ab' char(0) 'c'], 'd')", "'ab|d|'"},
        {"double(sprintf('%c', [0 55357]))", "[0 55357]"},
        {"sprintf('%s|', [72 105 0 65601 0.5])", warns(notChar, "'Hi||A|5.000000e-01|'")},
        {"sprintf('%s%s%d', [72 0], 7)", warns(notChar, "'H7'")},
    });
}

TEST_F(Printf, PrintsBitPatterns) {
    // The b conversions show the bits of a double and the t ones those of a single, filled with
    // zeros to full length: 16 or 8 hexadecimal digits, 20 for %bu and 11 for %to. Precision can
    // add digits, as %.9tx does, and # adds a prefix even to zero.
    expectCases({
        {"sprintf('%bx %tX %bu %to', 1, 1, 0, 1)",
         "'3ff0000000000000 3F800000 00000000000000000000 07740000000'"},
        {"sprintf('%#tx %#to %tx', 0, 0, -Inf)", "'0x00000000 000000000000 ff800000'"},
        {"sprintf('%10tx|%-10tx|%010tx|%.9tx', 1, 1, 1, 1)",
         "'  3f800000|3f800000  |003f800000|03f800000'"},
    });
}

/// Every combination of flags, with a few widths and precisions, up to the conversion letter.
std::vector<std::string> directiveHeads() {
    constexpr std::string_view flags = "-+ #0";
    std::vector<std::string> heads;
    // Counts through the 32 subsets of the five flags, which with six fields each makes 192 heads.
    for (unsigned chosen = 0; chosen < 1u << flags.size(); ++chosen) {
        std::string head = "%";
        for (std::size_t i = 0; i < flags.size(); ++i) {
            // Bit i of chosen stands for flag i: 5 is binary 101 and picks the minus and the
            // blank. The 0 is last in the list, so it comes right before the width, as in %014.
            if (chosen >> i & 1) head += flags[i];
        }
        for (const char* field : {"", "14", ".0", "9.3", ".17", "1500.1200"}) {
            heads.push_back(head + field);
        }
    }
    return heads;
}

TEST_F(Printf, NumbersAreWhatTheCLibraryPrints) {
    const auto compare = [&]<class T>(std::string_view conversion,
                                      std::initializer_list<T> values) {
        std::string row;
        // 17 significant digits are enough to get the same double back, so the interpreter formats
        // exactly the values given to the C library.
        for (const T value : values) row += utSprintf(" %.17g", static_cast<double>(value));
        run("values = [" + row + "];");
        for (const std::string& head : directiveHeads()) {
            const std::string format = head + std::string(conversion) + "|";
            std::string expected;
            // The C library is called once for each value, while the interpreter repeats the
            // format over the array. The bar at the end of the format keeps neighbouring fields
            // apart.
            for (const T value : values) expected += utSprintf(format.c_str(), value);
            ASSERT_EQ(textOf("sprintf('" + format + "', values)"), expected) << format;
        }
    };
    for (const char* conversion : {"d", "i"}) {
        // The smallest int is written as a difference because 2147483648 is itself no int:
        // -2147483648 would be a long, and T could not be deduced from a mixed list.
        compare(conversion, {0, 7, -10, 99, -100, 123456789, 2147483647, -2147483647 - 1});
    }
    compare("u", {0U, 10U, 4294967295U});
    for (const char* conversion : {"ld", "li"}) compare(conversion, {0L, 7L, -123456L, 1L << 53});
    for (const char* conversion : {"lo", "lu", "lx", "lX"}) {
        compare(conversion, {0UL, 8UL, 0xabcdefUL, 1UL << 63});
    }
    // With six decimals, 4294.967295 has the digits 4294967295, which is 2^32 - 1, and
    // -4294.967296 is the first to need a 33rd bit.
    for (const char* conversion : {"e", "E", "f", "g", "G"}) {
        compare(conversion, {0.0, -0.0, 0.5, 2.5, -0.0625, 0.1, 9.9996, 0.00009, 1e-4, 100.0, 1e5,
                             123456789.0, 1e15, 1e22, 1.7976931348623157e308, 5e-324});
        // Where the digits of %f need more than 32 bits, or more than 64, and where rounding
        // carries into a further digit.
        compare(conversion, {-99.9999996, 4294.967295, -4294.967296, 0.0000004, 18446744073709.55,
                             18446744073709.56, 9.5, 99.99999999999999});
    }
}

TEST_F(Printf, WritesTheSameFieldsToTextAndFiles) {
    // Text is written in place, and a file through its stream, wide fields in blocks.
    const std::string format = "%-6d|%+08.2f|%#x|%05000.3e|%-4999g|%4100d|";
    const std::string call = "'" + format + "', [-5 3.14159 255 1e5 -2.5 7]";
    // The C types have to match the format: 3.14159, 1e5 and -2.5 go to floating conversions, the
    // other values to integer ones.
    const std::string expected = utSprintf(format.c_str(), -5, 3.14159, 255, 1e5, -2.5, 7);
    EXPECT_EQ(textOf("sprintf(" + call + ")"), expected);
    // The file is closed before it is read back, so that buffered text has been written out.
    run("f = fopen('fields.txt', 'w'); fprintf(f, " + call + "); fclose(f);");
    EXPECT_EQ(readFile("fields.txt"), expected);
}

TEST_F(Printf, ChecksItsArguments) {
    // A number in first place is taken for a file identifier, so fprintf(1) lacks a format and
    // fprintf(1, 2) has one that is no text. A text in first place is the format itself, and
    // sparse(1) is then refused as data.
    expectCases({
        {"sprintf()", raises("KORVEX:minrhs")},
        {"sprintf(1)", raises("KORVEX:formatNotText")},
        {"sprintf('%d', {1})", raises("KORVEX:printf:invalidInputType", "'cell'")},
        {"fprintf('%d', sparse(1))", raises("KORVEX:printf:invalidInputAttribute")},
        {"fprintf(1)", raises("KORVEX:noFormat")},
        {"fprintf(1, 2)", raises("KORVEX:formatNotText")},
        {"fprintf(1.5, 'x')", raises("KORVEX:badFileId")},
        {"fprintf(77, 'x')", raises("KORVEX:badFileId")},
        {"fprintf(0, '%d', 1)", raises("KORVEX:notimplemented_ka")},
        {"sprintfc('%d', {1})", raises("KORVEX:sprintfc:invalidInputType", "'cell'")},
        {"sprintfc('%d', 1, 2)", raises("KORVEX:sprintfc:invalidInputType", "Third")},
        {"sprintfc('%1$d', 1)", raises("KORVEX:sprintfc:invalidFormatType")},
    });
}

TEST_F(Printf, SprintfcMakesACellOfEachPassOverARow) {
    const auto outputs = [](const std::string& arguments) {
        return "[c, m, left] = sprintfc(" + arguments + "); {c, m, left}";
    };
    // Row i of the cell comes from row i of the input, and each pass over the format adds a
    // column. With '%*d', the row 2 4 3 5 gives 4 in width 2 and 5 in width 3. The NaN width in
    // the row above leaves that row's cells empty without stopping the next row.
    expectCases({
        {"sprintfc('%d', [1 2 3; 4 5 6])", "{'1', '2', '3'; '4', '5', '6'}"},
        {"sprintfc('<%s>', ['ab'; 'cd'])", "{'<ab>'; '<cd>'}"},
        {"sprintfc('x', [1 2])", "{'x'}"},
        {"sprintfc('%8g', [1 -2 NaN], true)", "{'+1i', '-2i', '+NaNi'}"},
        {"size(sprintfc('%d', zeros(1e14, 0)))", "[1e14 0]"},
        {outputs("'%d,%-d ', [1 2 3]"), "{{'1,2 ', '3,'}, '', true}"},
        {outputs("'%d,%-d;', [1; 2]"), "{{'1,'; '2,'}, 'Not enough arguments for format.', false}"},
        {outputs("'%s,%s,', [0.5 1.5 2.5]"),
         "{{'5.000000e-01,1.500000e+00,2.500000e+00,'}, '', false}"},
        {outputs("'%*d', [NaN 1 2 3; 2 4 3 5]"),
         "{{'', ''; ' 4', '  5'}, 'Bad width - NaN.', false}"},
        {outputs("'%y', [1 2; 3 4]"), "{{''; ''}, 'Invalid format.', false}"},
        {outputs("'%-lf', [1 2]"), "{{'', ''}, 'Invalid format.', false}"},
    });
}

TEST_F(Printf, FprintfWritesToTheCommandWindow) {
    // The count returned is in bytes: é takes two in UTF-8 and € three, which makes 5.
    expectCases({
        {"fprintf('%d\\n', [5 6])", prints("5\n6\n")},
        {"n = fprintf(1, '%s', 'é€'); n", "5"},
    });
    EXPECT_EQ(errorOutputOf("fprintf(2, '%5.1f', 2)"), "  2.0");
}

TEST_F(Printf, FprintfWritesFilesInTheirEncoding) {
    // In ISO-8859-1 é is a single byte, so é, a blank, the 7 in width 3 and the newline make 6.
    // The message from ferror belongs to the latest fprintf: the last call succeeds and leaves it
    // empty.
    expectCases({
        {"f = fopen('out.txt', 'w', 'n', 'ISO-8859-1'); fprintf(f, '%s %3d\\n', 'é', 7)", "6"},
        {"fprintf(f, '%d %d', 1); ferror(f)", "'Empty argument.'"},
        {"fprintf(f, 'x\\q'); ferror(f)",
         warns("KORVEX:printf:BadEscapeSequenceInFormat", "'Invalid format.'")},
        {"fprintf(f, '!'); ferror(f)", "''"},
    });
    // The calls that stopped early have still written their first part, hence "1 " and x before
    // the exclamation mark.
    EXPECT_EQ(readFile("out.txt"), "\xe9   7\n1 x!");
}

TEST_F(Printf, FprintfReportsOnlyItsOwnFailures) {
    writeFile("log.txt", "1\n");
    // The second fgets runs into the end of the file, after which fprintf must be able to append
    // without a seek in between. /dev/full is a Linux device on which writes fail for lack of
    // space. That failure stays the reported one, even when a later format stops early too.
    expectCases({
        {"f = fopen('log.txt', 'r+'); fgets(f); fgets(f); fprintf(f, 'and %d', 2)", "5"},
        {"f = fopen('log.txt', 'r'); fprintf(f, '%d', 1)", "0"},
        {"f = fopen('/dev/full', 'w'); {fprintf(f, 'hello'), ferror(f)}",
         "{0, 'No space left on device'}"},
        {"fprintf(f, '%d %d', 1); ferror(f)", "'No space left on device'"},
    });
    EXPECT_EQ(readFile("log.txt"), "1\nand 2");
}

}  // namespace
}  // namespace korvex::test
