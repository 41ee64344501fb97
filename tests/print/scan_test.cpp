/*
 * Checks formatted reading by sscanf and fscanf: numbers, text, character sets, literal text, the
 * shape of the result and the place where reading ends. Most cases compare the values, their
 * count, the reason for stopping and the index of the next character all at once. Longer inputs
 * are there to cross the internal limits of runs, pieces and buffers, which must not show in the
 * result. The fscanf cases share an open file and its position, so each depends on the reads
 * before it.
 */
#include <string>

#include "support/harness.h"
#include "support/k_test.h"

namespace korvex::test {
namespace {

class Scan : public KTest {};

constexpr char mismatch[] = "Matching failure in format.";
constexpr char invalid[] = "Invalid format.";

/// A call of sscanf, with all four of its outputs.
Case scans(const std::string& arguments, const std::string& values, int count,
           const std::string& message, int next,
           std::source_location place = std::source_location::current()) {
    // Values go in as an expression, not as quoted text. The next index counts from 1, so a text
    // of five characters that is read whole gives 6.
    return {"[a, n, m, i] = sscanf(" + arguments + "); {a, n, m, i}",
            utSprintf("{%s, %d, '%s', %d}", values.c_str(), count, message.c_str(), next), place};
}

TEST_F(Scan, ReadsNumbers) {
    // Widths split digits that stand together: ' 12345 1.256' gives 12, skips the 3, then gives
    // 45, 1.2 and 56. Values too large for a short or an int wrap, so 70000 under %hd becomes
    // 70000 - 65536 = 4464, but %ld stops at its largest value, which is 2^63 as a double. In '1
    // x' the blanks are passed before the mismatch, so the next index is 4.
    expectCases({
        scans("'3 4\t5', '%d'", "[3; 4; 5]", 3, "", 6),
        scans("'1,2,3', '%d,'", "[1; 2; 3]", 3, "", 6),
        scans("'1  x', '%d'", "1", 1, mismatch, 4),
        scans("'5 6 7', '%*d'", "[]", 0, "", 6),
        scans("['1 2' char(0) ' 3'], '%d'", "[1; 2]", 2, "", 4),
        {"sscanf('0x1A 017 017 17 fF', '%i %i %d %o %X')", "[26; 15; 17; 15; 255]"},
        {"sscanf(' 12345 1.256', '%2d%*1d%9d%3f%f')", "[12; 45; 1.2; 56]"},
        {"sscanf('70000 4294967297 4294967297 -5', '%hd%d%ld%u')", "[4464; 1; 2^32 + 1; 2^32 - 5]"},
        {"sscanf('99999999999999999999 0.1', '%ld%hf')", "[2^63; double(single(0.1))]"},
        {"sscanf('+1e3 -Inf nan .5 1e999', '%g')", "[1000; -Inf; NaN; 0.5; Inf]"},
        // Plain decimals are read by a shorter way, in runs and one at a time alike.
        {"sscanf('-.5 1e-400 -1e400 5e-324 2.5e', '%f')", "[-0.5; 0; -Inf; 5e-324; 2.5]"},
        {"sscanf('-.5,1e-400,-1e400,0x8,', '%f,')", "[-0.5; 0; -Inf; 0]"},
    });
}

TEST_F(Scan, ReadsTextAndSets) {
    // When a number is read along with text, the characters come back as codes, so 'é€ 7;' gives
    // 233, 8364, 7 and 59. %c does not skip blanks, and %3c accepts the two characters that are
    // left. In a set, a bracket in first place and a hyphen at either end stand for themselves,
    // and z-a means the same as a-z.
    expectCases({
        scans("'ab cd', '%s'", "'abcd'", 2, "", 6),
        scans("'  abcdef', '%3s', 1", "'abc'", 1, "", 6),
        scans("' xab', '%c%*c%3c'", "' ab'", 2, "", 5),
        scans("'é€ 7;', '%s%d'", "[233; 8364; 7; 59]", 3, "", 6),
        scans("'abcd', '%[a-c]'", "'abc'", 1, mismatch, 4),
        scans("'abc', '%2[z-a]', 1", "'ab'", 1, "", 3),
        {"sscanf(']a]b', '%[]a]')", "']a]'"},
        {"sscanf('-a-b', '%[a-]')", "'-a-'"},
        {"sscanf('a^-b', '%[-a^]')", "'a^-'"},
        {"sscanf('y^z]', '%[^]x]')", "'y^z'"},
        {"sscanf('zdkfx', '%[zc-da-kj-f]')", "'zdkf'"},
        {"sscanf('key=12', '%*[^=]=%[0-9]')", "'12'"},
    });
}

TEST_F(Scan, MatchesLiteralText) {
    // A format without conversions is matched once, so 'abcabc' stops at index 4. A blank in the
    // format matches a run of blanks or none at all. Literal text after the last value wanted is
    // still passed: with a size of 2, '%d, ' leaves the next index at the 3.
    expectCases({
        scans("'abcabc', 'abc'", "''", 0, "", 4),
        scans("'a   b1ab2', 'a b%d'", "[1; 2]", 2, "", 10),
        scans("'ac', 'a b%d'", "''", 0, mismatch, 2),
        scans("'5%;6%;', '%d%%;'", "[5; 6]", 2, "", 7),
        scans("'1, 2, 3', '%d, ', 2", "[1; 2]", 2, "", 7),
        scans("'7', '%%%d'", "7", 1, "", 2),
    });
}

TEST_F(Scan, ReadsAsFarAsABadFormatAllows) {
    // The value read before the bad directive is kept, and the next index points just behind the
    // 12. Forms that printf accepts, such as %5.2f and %-5d, are invalid for reading.
    for (const std::string bad : {"%", "%%", "%q", "%5.2f", "%-5d", "%0d", "%ls", "%lld", "%n",
                                  "%*", "%[abc", "%[]", "%[^]", "%l[a]"}) {
        expectCases({scans("'12 3', '%d" + bad + "'", "12", 1, invalid, 3)});
    }
    expectCases({
        scans("'1', ''", "''", 0, invalid, 1),
        {"sscanf('1 2', '%d\\q')", warns("KORVEX:printf:BadEscapeSequenceInFormat", "[1; 2]")},
    });
}

TEST_F(Scan, ShapesTheResult) {
    // The result fills column by column, and an incomplete last column is padded with zeros: 1 2 3
    // in [2 Inf] gives [1 3; 2 0]. The size [0 3] reads nothing, so the next index stays 1.
    expectCases({
        scans("'1 2 3 4', '%d', 2", "[1; 2]", 2, "", 4),
        scans("'1 2', '%d', [0 3]", "zeros(0, 3)", 0, "", 1),
        scans("'5 6 7', '%*d', 2", "[]", 0, "", 4),
        scans("'abc', '%s%d'", "'abc'", 1, "", 4),
        scans("'x', '%d'", "''", 0, mismatch, 1),
        {"sscanf('1 2 3', '%d', [1 Inf])", "[1 2 3]"},
        {"sscanf('1 2 3', '%d', [2 Inf])", "[1 3; 2 0]"},
        {"sscanf('abcd', '%c', [2 2])", "['ac'; 'bd']"},
    });
}

// A format of one directive is read in runs of reads; what comes out does not show where they end.
TEST_F(Scan, ReadsLongRunsOfOneDirective) {
    // The cases look at both sides of element 4096, and u puts its mismatch straight after that
    // many numbers.
    run("t = sprintf('%d ', 1:5000);");
    expectCases({
        {"x = sscanf(t, '%f'); {size(x), x(4096:4097)'}", "{[5000 1], [4096 4097]}"},
        {"sscanf(t, '%f', 4097)", "(1:4097)'"},
        {"x = sscanf(t, '%d', [2 Inf]); {size(x), x(:, end)'}", "{[2 2500], [4999 5000]}"},
        {"u = [sprintf('%d ', 1:4096) 'x']; [a, n, m, i] = sscanf(u, '%f');"
         "{isequal(a, (1:4096)'), n, m, i == numel(u)}",
         "{true, 4096, '" + std::string(mismatch) + "', true}"},
        scans("'1.5 2.5', '%f'", "[1.5; 2.5]", 2, "", 8),
        scans("'x', '%f'", "''", 0, mismatch, 1),
        scans("'ab cd', '%s'", "'abcd'", 2, "", 6),
        scans("'ab cd', '%s', 1", "'ab'", 1, "", 3),
        scans("'1 2', '%hf'", "[1; 2]", 2, "", 4),
    });
}

// The text is converted a piece at a time. What lies across the joins, which leading blanks move
// about, reads as it does at the start, and the next index counts the units of the whole text.
TEST_F(Scan, ReadsLongTextsAsItReadsShortOnes) {
    run("word = ['ab' char([233 256 8364 55357 56832]) 'c' char([55357 56546 56450 56492]) 'd'];"
        "digits = char(57 * ones(1, 9000));");
    const std::string texts[][2] = {
        {"[word ' ' char(120 * ones(1, 9000)) ' e']", "%s"},
        {"['12 1.5e3 -.5e-2 +7 0x1A ' digits ' 1e' digits ' 4']", "%f"},
        {"['-3 ' digits ' 0x1F x']", "%d%s"},
        {"['5 6' char(0) ' 7']", "%d"},
    };
    // One case goes through 152 amounts of leading blanks. The values, count, message and class
    // must stay the same, and the next index must grow by exactly the number of blanks added. A
    // single difference makes ok false for good.
    for (const auto& [text, format] : texts) {
        expectCases({{"t = " + text + "; f = '" + format +
                          "'; [a, n, m, i] = sscanf(t, f); ok = true;"
                          "for pad = [1:40, 8150:8200, 16340:16400]"
                          "  [b, k, p, j] = sscanf([char(32 * ones(1, pad)) t], f);"
                          "  ok = ok && isequal({a, n, m, class(a)}, {b, k, p, class(b)})"
                          "     && j == i + pad;"
                          "end; ok",
                      "true"}});
    }
    // Each stray triple is the three bytes of one character, which counts as one unit.
    run("w = [char([233 8364 55357 56832]) char([56546 56450 56492]) ' '];"
        "w = w(ones(5000, 1), :)';");
    // Each copy of w is one word of four characters: two plain ones, the surrogate pair read as
    // 26, and the triple read as 8364. It takes 2 + 2 + 1 units and one for the blank, so 5000
    // copies end at 5000 * 6 + 1 = 30001.
    expectCases(
        {{"[a, n, m, i] = sscanf(w(:)', '%s'); x = char([233 8364 26 8364]);"
          "{isequal(a, x(ones(5000, 1), :)'(:)'), n, m, i}",
          "{true, 5000, '', 30001}"}});
}

TEST_F(Scan, ChecksItsArguments) {
    // In fscanf(77, 2) both arguments are wrong, and the file identifier is the one reported.
    expectCases({
        {"sscanf(1, 2)", raises("KORVEX:inputNotText")},
        {"sscanf('1', 2)", raises("KORVEX:formatNotText")},
        {"sscanf('1', '%d', -1)", raises("KORVEX:badsize_ka")},
        {"fscanf(77, 2)", raises("KORVEX:badFileId")},
        {"fscanf(0, '%d')", raises("KORVEX:notimplemented_ka")},
    });
}

TEST_F(Scan, FscanfGoesOnWhereItStopped) {
    writeFile("data.txt", "caf\xe9: 1.5,2,3,\n%7 x");
    // Reading 1.5, 2 and 3 stops at the percent sign, so the fourth place of the 2-by-2 result is
    // filled with 0. The failed ' y%d' leaves the x in the file, where the next call reads it as
    // code 120.
    expectCases({
        {"f = fopen('data.txt', 'r', 'n', 'ISO-8859-1'); fscanf(f, '%[^:]:', 1)", "'café'"},
        {"[a, n] = fscanf(f, '%f,', [2 2]); {a, n}", "{[1.5 3; 2 0], 3}"},
        {"fscanf(f, '%d', [0 3])", "zeros(0, 3)"},
        {"fscanf(f, '%%%d', 1)", "7"},
        {"{fscanf(f, ' y%d'), ferror(f)}", "{[], " + literal(mismatch) + "}"},
        {"{fscanf(f, '%s%d'), ferror(f), feof(f) == 1}", "{120, 'At end-of-file.', true}"},
        {"fscanf(f, '%d\\q'); ferror(f)",
         warns("KORVEX:printf:BadEscapeSequenceInFormat", literal(invalid))},
        {"f = fopen('new.txt', 'w'); fscanf(f, '%s'); ferror(f)",
         "'Is the file open for reading? . . .'"},
    });
    // After one value, the second read begins a pass of its own, whose failure is no read error.
    for (const std::string text : {"1 x", "1 ", "1"}) {
        // The same file is written again in each turn, and fclose('all') in the case lets go of
        // the handle left by the turn before.
        writeFile("one.txt", text);
        expectCases(
            {{"fclose('all'); f = fopen('one.txt'); [a, n] = fscanf(f, '%f');"
              "[m, c] = ferror(f); {a, n, c}",
              "{1, 1, -1}"}});
    }
}

TEST_F(Scan, FscanfCanBeInterruptedWithinOneDirective) {
    // Without a blank in the text, one %s takes in all 100000 letters, so the interrupt has to be
    // noticed inside the directive and not between two of them.
    writeFile("word.txt", std::string(100'000, 'a'));
    const ArrayPtr file = Builtin("fopen")({textArray("word.txt")});
    const ArrayPtr once(kaCreateDoubleScalar(1));

    const utInterruptMode mode(utInterruptMode::Enabled);
    // Set after fopen and the arguments are done, so that fscanf is the call that meets the
    // pending interrupt.
    utInterruptState::SetInterruptPending(true);
    EXPECT_THROW(Builtin("fscanf")({file, textArray("%s"), once}),
                 Vantrel::System::InterruptException);
    // Clears the request, or code that runs later could be interrupted by it.
    utInterruptState::SetInterruptPending(false);
}

TEST_F(Scan, ReadsBackWhatFprintfWroteAcrossManyBuffers) {
    // With 17 digits each double is read back exactly, so the result can be compared with x
    // itself. Mode w+ lets the same handle read, once fseek has gone back to the start.
    run("x = (1:50000)' / 7; f = fopen('x.txt', 'w+'); fprintf(f, 'é %.17g\\n', x);");
    expectCases({{"fseek(f, 0, 'bof'); fscanf(f, 'é %g\\n')", "x"}});
}

}  // namespace
}  // namespace korvex::test
