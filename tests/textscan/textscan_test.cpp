/*
 * Checks textscan by running short scripts and comparing their values, warnings or errors with
 * what is expected. Most tests list rows of input text, call arguments and result, and expectScans
 * runs each row from a string and from a file. Tests of file positions, long files and pipes write
 * their own files and go to run or expectCases directly. Script variables such as c, f and w
 * outlive the call that sets them, so within a test the order of those calls matters.
 */
#include <sys/stat.h>

#include <thread>

#include "support/harness.h"
#include "support/k_test.h"

namespace korvex::test {
namespace {

class Textscan : public KTest {
protected:
    struct Scan {
        std::string data;
        /// What follows the source in the call.
        std::string arguments;
        Expectation expected;
        // As a default member initializer this takes the place where the row itself is written,
        // not this line. Handing it on to expectCases ties a failure to its row instead of to the
        // shared loop.
        std::source_location place = std::source_location::current();
    };

    /// A string and a file with the same text must give the same result.
    void expectScans(const std::vector<Scan>& scans) {
        for (const Scan& scan : scans) {
            // Written anew for each row and before either call. The fopen stands inside the
            // textscan call, so the file is read from its first byte.
            writeFile("data.txt", scan.data);
            for (const std::string& source :
                 {literal(scan.data), std::string("fopen('data.txt')")}) {
                expectCases({{"textscan(" + source + ", " + scan.arguments + ")", scan.expected,
                              scan.place}});
            }
        }
    }
};

// Adds the common prefix, so fails("NoInput") expects KORVEX:textscan:NoInput. Errors with another
// prefix, such as KORVEX:badFileId, have to use raises.
Expectation fails(const std::string& mnemonic, std::string messagePart = {}) {
    return raises("KORVEX:textscan:" + mnemonic, std::move(messagePart));
}

TEST_F(Textscan, ReadsNumbers) {
    // Integer fields round and saturate: -1 as %u8 gives 0, 300 as %d8 gives 127, and 1.5 as %d
    // gives 2. A width splits a number, so %2d%d turns 12345 into 12 and 345, and %.2f stops after
    // two decimals of 1.2345, which leaves 45 to the next %d. A sign may start the next number, so
    // "1-2" is 1 and -2, but "1-x" gives nothing at all unless the hyphen is a delimiter.
    expectScans({
        {"1 2\n3 4\n", "'%f%f'", "{[1; 3], [2; 4]}"},
        {"-1 300 1.5 2.5 7", "'%u8%d8%d%f32%n'", "{uint8(0), int8(127), int32(2), single(2.5), 7}"},
        {"Inf nan -Inf .5 5. +1e3 0.1 123456789012345678901", "'%f'",
         "{[Inf; NaN; -Inf; 0.5; 5; 1000; 0.1; 123456789012345678901]}"},
        {"Inf", "'%2f'", "{zeros(0, 1)}"},
        // A point just past the width starts the next field.
        {"12.5 7", "'%2f'", "{[12; 0.5; 7]}"},
        {"12345 1.2345", "'%2d%d %.2f%d'", "{int32(12), int32(345), 1.23, int32(45)}"},
        {"1.5d3", "'%f'", "{1500}"},
        {"1.5d3", "'%f', 'expchars', 'e'", "{1.5}"},
        {"12days 1e+", "'%f%s'", "{[12; 1], {'days'; 'e+'}}"},
        {"1 1+2i 3j", "'%f'", "{[1; 1+2i; 3i]}"},
        {"1 2 3+4i 5", "'%d8'", "{int8([1; 2; 3+4i; 5])}"},
        {"1-2", "'%f%f'", "{1, -2}"},
        {"1-x", "'%f%s'", "{zeros(0, 1), cell(0, 1)}"},
        {"1-x", "'%f%s', 'delimiter', '-'", "{1, {'x'}}"},
    });
    // These values need more than the 53 bits of a double. 9007199254740993 is 2^53 + 1, and a
    // reader that went through double would return a number ending in 992.
    run("c = textscan('9007199254740993 -9223372036854775807 -9999999999999999999 "
        "18446744073709551615', '%d64%d64%d64%u64');");
    EXPECT_EQ(kaElements<std::int64_t>(valueOf("c{1}"))[0], 9007199254740993);
    // One above INT64_MIN. Rounded to a double it would become -2^63, which is that minimum.
    EXPECT_EQ(kaElements<std::int64_t>(valueOf("c{2}"))[0], -INT64_MAX);
    // The text is below the range of int64, so the result stops at the smallest value and does not
    // wrap.
    EXPECT_EQ(kaElements<std::int64_t>(valueOf("c{3}"))[0], INT64_MIN);
    EXPECT_EQ(kaElements<std::uint64_t>(valueOf("c{4}"))[0], UINT64_MAX);
}

TEST_F(Textscan, ReadsText) {
    // Widths count characters and not bytes, so %3s takes "grö" and leaves "ße". The emoji needs
    // two UTF-16 units, which makes the char matrix two wide and pads 'a' and 'b' with a space. A
    // ] placed first in a set belongs to the set: in "aab]c-z", %[]b] takes "b]", then %[^-] takes
    // "c" and the literal hyphen is passed over. The literal with \xFF is split in two because a
    // hex escape would otherwise take in the b after it.
    expectScans({
        {"ab  cd\tef", "'%s'", "{{'ab'; 'cd'; 'ef'}}"},
        {"a b,, c\n", "'%s', 'delimiter', ','", "{{'a b'; ''; 'c'}}"},
        {"abcdef", "'%2c%*c'", "{['ab'; 'de']}"},
        {"aab]c-z", "'%[a]%[]b]%[^-]-%[a-z]'", "{{'aa'}, {'b]'}, {'c'}, {'z'}}"},
        {"1 one two\r\n2\r\n3 x", R"('%f%[^\n]')", "{[1; 2; 3], {'one two'; ''; 'x'}}"},
        {"[] [db]", "'[%[^]]]'", "{{''; 'db'}}"},
        {"a,b", "'%[^,]'", "{{'a'}}"},
        {"x=5% x=6%", "'x=%f%%'", "{[5; 6]}"},
        {" a\n\nb c\n", R"('%s', 'delimiter', '\n', 'whitespace', '')", "{{' a'; ''; 'b c'}}"},
        {"é€ß größe", "'%c%2c%3s%s'", "{'é', '€ß', {'grö'}, {'ße'}}"},
        {"a😀b", "'%c'", "{['a '; '😀'; 'b ']}"},
        // A row that reads nothing ends the reading, and leaves no row behind.
        {"abc", "'%0c'", "{''}"},
        {"ça§va", "'%s', 'delimiter', '§'", "{{'ça'; 'va'}}"},
        {"a\xFF"
         "b c",
         "'%*s%s'", "{{'c'}}"},
    });
}

TEST_F(Textscan, ReadsCsv) {
    // %q drops the quotes around a field, turns a doubled quote into one, and keeps a delimiter
    // between quotes as text.
    const std::string csv = "'%q%f%q', 'delimiter', ',', 'headerlines', 1";
    // One table for three spellings of the data, with LF, CR LF and CR. The blank lines in the
    // last two add no row, and a missing line end after the last row changes nothing. An empty
    // number becomes NaN and an empty text ''.
    const std::string table = R"({{'Doe, J.'; 'say "hi"'; ''}, [1; NaN; 3], {'x'; ''; 'é'}})";
    // The last two rows differ only in the final line end. Without it the short row simply stops
    // and the second column stays one shorter, {[1; 3], 2}; with it the missing field counts as
    // empty and becomes NaN. A quote inside a field, as in c"d,e"f, still protects the comma, but
    // only the closing quote is dropped. 'emptyvalue' reaches integer fields too, and '-' as an
    // empty mark must not break up -5.
    expectScans({
        {"h\n\"Doe, J.\",1,x\n\"say \"\"hi\"\"\",,\n,3,é\n", csv, table},
        {"h\r\n\"Doe, J.\",1,x\r\n\"say \"\"hi\"\"\",,\r\n\r\n,3,é", csv, table},
        {"h\r\"Doe, J.\",1,x\r\"say \"\"hi\"\"\",,\r,3,é\r", csv, table},
        {"\"a\nb\",c\"d,e\"f", "'%q', 'delimiter', ','", R"({{['a' char(10) 'b']; 'c"d,ef'}})"},
        {"\"a\nb\",x\r\nc,y\r\n", "'%*q%q', 'delimiter', ','", "{{'x'; 'y'}}"},
        {"1,,3", "'%f%d%f', 'delimiter', ',', 'emptyvalue', -1", "{1, int32(-1), 3}"},
        {";;1;;,2", "'%f%f', 'delimiter', ';,', 'MultipleDelimsAsOne', true", "{1, 2}"},
        {"1,,2,3\n", "'%f%f', 'delimiter', ',', 'MultipleDelimsAsOne', true", "{[1; 3], [2; NaN]}"},
        {"1, 2 ,3\t,\t4,\n", "'%f%f', 'delimiter', ','", "{[1; 3], [2; 4]}"},
        {"x1\nx2\n\nx3", "'x%f'", "{[1; 2; 3]}"},
        {"x1\nxx2\n", "'x%f'", "{1}"},
        {"1,2#c\n3,#d\n4", "'%f%f', 'delimiter', ',', 'commentstyle', '#'",
         "{[1; 3; 4], [2; NaN]}"},
        {"1,2;3,4", "'%f%f', 'delimiter', ',', 'endofline', ';'", "{[1; 3], [2; 4]}"},
        {"h\r\n1,2\r\n#c\r\n3",
         R"('%f', 'delimiter', ',\n', 'HEADERLINES', 1, 'commentstyle', '#')", "{[1; 2; 3]}"},
        {"1 missing -5 -", "'%f', 'treatAsEmpty', {'missing', '-'}", "{[1; NaN; -5; NaN]}"},
        {"1 2\n3", "'%f%f'", "{[1; 3], 2}"},
        {"1 2\n3\n", "'%f%f'", "{[1; 3], [2; NaN]}"},
    });
}

/// Fields without a width are read in a quicker way where their bytes allow. A width of one less
/// than the buffer size limits nothing, so each format is read both ways, for the same result.
TEST_F(Textscan, ReadsFieldsWithoutWidthAsThoseOfTheLongestWidth) {
    // Gives two scans of the same data, one with the format as written and one with the width put
    // into each field: "%d%*f%s" becomes "%4094d%*4094f%4094s". The format must hold no %% and no
    // width of its own, since digits go in after every percent sign. A case that sets 'bufsize'
    // must pass a matching width, as the one with 100 passes 99.
    const auto bothWays = [](std::string data, const std::string& format, std::string options,
                             Expectation expected, std::string width = "4094",
                             std::source_location place = std::source_location::current()) {
        std::vector<Scan> scans;
        for (const std::string& each : {std::string(), width}) {
            std::string widened = format;
            // The inserted digits contain no percent sign, so stepping one past the last hit is
            // enough to reach the next field.
            for (std::size_t at = 0; (at = widened.find('%', at)) != std::string::npos; ++at) {
                // One for a skipped field and zero otherwise, so that the width lands behind the
                // star, where the format expects it.
                const std::size_t skip = widened.compare(at + 1, 1, "*") == 0;
                widened.insert(at + 1 + skip, each);
            }
            // Both scans carry the place of the bothWays call, because a default argument is
            // evaluated at its caller.
            scans.push_back({data, "'" + widened + "'" + options, expected, place});
        }
        return scans;
    };
    const std::string csv = ", 'delimiter', ','";
    // Each case has a reason to leave the quick way or to stay on it. An empty %d gives 0 where an
    // empty %f gives NaN, since int32 has no NaN. For "3,x,b" the 3 is kept and the %f column
    // stays shorter, or the error names row 2, field 2. The comment mark counts after a number, as
    // in "4#d", but is plain text inside a %s field, as in "x#c".
    for (const auto& scans : {
             bothWays("1,,x\n,2.5,\n", "%d%f%s", csv, "{int32([1; 0]), [NaN; 2.5], {'x'; ''}}"),
             bothWays("1,2,a\r\n3,4,b\r\n", "%d%f%s", csv, "{int32([1; 3]), [2; 4], {'a'; 'b'}}"),
             bothWays("1,2,a\n3,4,b", "%d%f%s", csv, "{int32([1; 3]), [2; 4], {'a'; 'b'}}"),
             bothWays("1,2,a\n3,x,b\n", "%d%f%s", csv, "{int32([1; 3]), 2, {'a'}}"),
             bothWays("1,2,a\n3,x,b\n", "%d%f%s", csv + ", 'returnonerror', 0",
                      fails("handleErrorAndShowInfo", "(row 2, field 2) ==> x,b\\n")),
             bothWays("12abc,3\n", "%d%f", csv, "{int32(12), zeros(0, 1)}"),
             bothWays("1,2,größe\n3,4,é\n5,6,aé\n", "%d%f%s", csv,
                      "{int32([1; 3; 5]), [2; 4; 6], {'größe'; 'é'; 'aé'}}"),
             bothWays("1 , 2.5 ,\ta\n 3,\t4 , b \n", "%d%f%s", csv,
                      "{int32([1; 3]), [2.5; 4], {'a'; 'b '}}"),
             bothWays(
                 "+1,-.5,x\n-0,5.,y\n1e3,2d2,z\n1+2i,Inf,w\n-7,NaN,v\n", "%f%f%s", csv,
                 "{[1; -0; 1000; 1+2i; -7], [-0.5; 5; 200; Inf; NaN], {'x'; 'y'; 'z'; 'w'; 'v'}}"),
             bothWays("1234567890123456,0.1234567890123456\n", "%d64%f", csv,
                      "{int64(1234567890123456), 0.1234567890123456}"),
             bothWays("1 2.5 abc\n3\t4 d\n", "%d%*f%s", "", "{int32([1; 3]), {'abc'; 'd'}}"),
             bothWays("1-2-x\n1--5\n", "%f%f%s", ", 'delimiter', '-'",
                      "{[1; 1], [2; NaN], {'x'; '5'}}"),
             bothWays("1,,2,x\n", "%f%f%s", csv + ", 'MultipleDelimsAsOne', 1", "{1, 2, {'x'}}"),
             bothWays("1,NA,x\n", "%f%f%s", csv + ", 'treatAsEmpty', 'NA'", "{1, NaN, {'x'}}"),
             bothWays("1,2,x#c\n3,4#d\n", "%f%f%s", csv + ", 'commentstyle', '#'",
                      "{[1; 3], [2; 4], {'x#c'; ''}}"),
             bothWays("1," + std::string(99, 'x') + "\n", "%f%s", csv + ", 'bufsize', 100",
                      fails("BufferOverflow", "(row 1, field 2)"), "99"),
         }) {
        expectScans(scans);
    }

    // Rows of many lengths, so that the ends of the file's buffer cut them everywhere.
    std::string data;
    // The text grows from 0 to 12 letters and starts again, so row lengths keep shifting against
    // any fixed buffer size.
    for (int i = 1; i <= 30000; ++i) {
        data +=
            std::to_string(i) + "," + std::to_string(i) + ".25," + std::string(i % 13, 'x') + "\n";
    }
    writeFile("rows.txt", data);
    // Each scan opens the file for itself and so starts at its beginning. Element end - 1 of the
    // text column is row 29999, and 29999 % 13 is 8, hence eight letters. The count of 30000 shows
    // that rows with an empty text are kept.
    expectCases(
        {{"a = textscan(fopen('rows.txt'), '%d%f%s', 'delimiter', ','); "
          "b = textscan(fopen('rows.txt'), '%4094d%4094f%4094s', 'delimiter', ','); "
          "{isequal(a, b), a{1}(end), a{2}(end), a{3}{end - 1}, numel(a{3})}",
          "{true, int32(30000), 30000.25, 'xxxxxxxx', 30000}"}});
}

TEST_F(Textscan, TakesTheLineEndFromTheFirstBlockThatHoldsOne) {
    std::string ones;  // As long as a block.
    // 2047 pairs of two bytes make 4094 bytes.
    for (int i = 0; i < 2047; ++i) ones += "1 ";
    // In the first case CR ends the rows although an LF comes earlier between quotes. In the
    // second the CR is the first byte after the block. Cutting the last space off, as substr(0,
    // 4093) does, puts the CR at the end of the first block and its LF at the start of the next,
    // and the two must still count as one line end. In the last case reading stops at the CR,
    // after 1 + 2047 ones, and the final 2 is not read.
    expectScans({
        {"\"x\ny\",1\rz,2\r", "'%q%f', 'delimiter', ','", "{{['x' char(10) 'y']; 'z'}, [1; 2]}"},
        {ones + "\r2\r", "'%f'", "{[ones(2047, 1); 2]}"},
        {ones.substr(0, 4093) + "\r\n2\r\n", "'%f'", "{[ones(2047, 1); 2]}"},
        // The LF of the first block decides; the CR LF of the second comes too late.
        {"1\n" + ones + "\r\n2", "'%f'", "{ones(2048, 1)}"},
    });
}

TEST_F(Textscan, SkipsComments) {
    // A single mark hides the rest of its line, while a pair may span lines, so the 2 and the 3
    // vanish from the second case. An opening mark that is never closed takes the rest of the
    // input with a warning and keeps the values before it. An empty mark switches comments off.
    expectScans({
        {"#a\n1,2 #b\n,4\n", "'%f%f', 'delimiter', ',', 'commentstyle', '#'", "{[1; NaN], [2; 4]}"},
        {"1 /* 2\n3 */ 4", "'%f', 'commentstyle', {'/*', '*/'}", "{[1; 4]}"},
        {"1 /* 2", "'%f', 'commentstyle', {'/*', '*/'}",
         warns("KORVEX:textscan:SkipComments", "{1}")},
        {"1 2", "'%f', 'commentstyle', ''", "{[1; 2]}"},
    });
}

TEST_F(Textscan, CountsRowsAndCollectsColumns) {
    // The count limits passes through the format: 0 reads nothing, while -1 and a huge count read
    // to the end. With 'CollectOutput', neighbouring columns of one class become one matrix, even
    // across a skipped field. That matrix has to be rectangular, so in "3 y" the missing %d is
    // filled with the 'emptyvalue' 9, whereas the text column just stays one shorter.
    expectScans({
        {"1 2 3", "'%f', 2", "{[1; 2]}"},
        {"1 2 3", "'%f', 0", "{zeros(0, 1)}"},
        {"1 2 3", "'%f', 1e18", "{[1; 2; 3]}"},
        {"1 2 3", "'%f', -1", "{[1; 2; 3]}"},
        {"1 x 2 a\n3 y", "'%d%*s%d%s', 'CollectOutput', 1, 'emptyvalue', 9",
         "{int32([1 2; 3 9]), {'a'}}"},
        {"1 2i\n3", "'%f%f', 'CollectOutput', 1", "{[1 2i; 3 NaN]}"},
        {"abcd", "'%c%2c', 'CollectOutput', 1", "{['abc'; 'd  ']}"},
        {"a b", "'%0s'", "{cell(0, 1)}"},
    });
}

TEST_F(Textscan, BuildsAFormatFromTheData) {
    // The number of columns comes from the first line after the headers: "1 2 3" gives three, so
    // the row "4 5" is filled up with NaN. Comments must be gone before the count, or the comma in
    // "# a, b" would add a column. Asking to skip three columns of a line that has two is an
    // error.
    expectScans({
        {"1 2 3\n\n4 5\n", "''", "{[1; 4], [2; 5], [3; NaN]}"},
        {"h\r\na,,2\r\nb,3,4", "[], 'delimiter', ',', 'headerlines', 1, 'headercolumns', 1",
         "{[NaN; 3], [2; 4]}"},
        {"1,2 # a, b\n3,4", "'', 'delimiter', ',', 'commentstyle', '#'", "{[1; 3], [2; 4]}"},
        {"1\n2 3", "'', 1", "{1}"},
        {" \n", "''", "cell(1, 0)"},
        {"1 2", "'', 'headercolumns', 3", fails("BuildFormatString")},
    });
}

TEST_F(Textscan, ReportsBadData) {
    // By default a bad field ends the reading and what came before is returned; 'returnonerror' 0
    // turns it into an error that quotes the input. The data there holds %s%n, which must show up
    // unchanged and not act as a format. A text of 99 characters is already too long for a
    // 'bufsize' of 100. A skipped field that outgrows the buffer brings only a warning.
    expectScans({
        {"1 2\n3 x", "'%f%f'", "{[1; 3], 2}"},
        {"1 2\n3 %s%n x\n", "'%f%u', 'returnonerror', 0",
         fails("handleErrorAndShowInfo",
               R"(unsigned integer from file (row 2, field 2) ==> %s%n x\n)")},
        {std::string(99, 'a'), "'%s', 'bufsize', 100",
         fails("BufferOverflow", "(bufsize = 100) while reading string")},
        {"a b\nc " + std::string(99, 'x'), "'%s%s', 'bufsize', 100",
         fails("BufferOverflow", "(row 2, field 2)")},
        {"a b\nc d\n" + std::string(99, 'x') + " e", "'%s%s', 'bufsize', 100",
         fails("BufferOverflow", "(row 3, field 1)")},
        {std::string(98, 'a'), "'%*q', 'bufsize', 50",
         warns("KORVEX:textscan:SmallBuffer", "cell(1, 0)")},
    });
    // These sources are no text at all: a file open for writing, a standard stream and an
    // identifier that was not opened.
    expectCases({
        {"textscan(fopen('out.txt', 'w'), '%s')", fails("UnableToReadFile")},
        {"textscan(0, '%s')", fails("standardStream")},
        {"textscan(99, '%s')", raises("KORVEX:badFileId")},
    });
}

TEST_F(Textscan, ChecksItsArguments) {
    // Source and format stay fixed and valid, so the cases vary in their options alone.
    const auto with = [](const std::string& options) {
        return "textscan('1,2', '%f', " + options + ")";
    };
    // A repeated option is reported like an unknown one, as the second 'bufsize' shows, and 'head'
    // is not taken as short for 'headerlines'. cell(1) holds an empty matrix, which is not a
    // string. 'treatAsEmpty' refuses '12' because it reads as a number. A character that is both
    // delimiter and whitespace only warns and still separates the values.
    expectCases({
        {"textscan('', '%f')", fails("NoInput")},
        {"textscan({1}, '%f')", fails("WrongInputType")},
        {"textscan('1')", raises("KORVEX:minrhs")},
        {"textscan('1', 5)", fails("SecondInput")},
        {"textscan('1', '%[abc')", fails("BadFormatString")},
        {"textscan('1', '%x')", fails("BadFormatString")},
        {R"(textscan('1', '%f\'))",
         fails("IncorrectEscapeConstant", R"(Format has incorrect \ constant.)")},
        {with("'delimiter'"), fails("UnpairedParamsValues")},
        {with("'head', 1"), fails("UnknownOption", "'head'")},
        {with("'bufsize', 200, 'bufsize', 300"), fails("UnknownOption", "'bufsize'")},
        {with("{}, 1"), fails("NotAString", "Option must be")},
        {with("'delimiter', 1"), fails("NotAString", "Delimiter must be")},
        {with("'headerlines', 1.5"), fails("NotAnIntegerValue", "Header lines must be")},
        {with("'headerlines', -1"), fails("LookforAndGetHeaderLines")},
        {with("'headercolumns', -1"), fails("LookforAndGetHeaderColumns")},
        {with(R"('endofline', '\n\r')"), fails("LookforAndGetEndofline")},
        {with("'commentstyle', 1"), fails("NonStringsInCommentStyle")},
        {with("'commentstyle', cell(1)"), fails("NonStringCellsInCommentStyle")},
        {with("'commentstyle', cell(1, 3)"), fails("MoreThanTwoCellsInCommentStyle")},
        {with("'treatAsEmpty', '12'"), fails("NumericInTreatAsEmpty")},
        {with("'treatAsEmpty', {''}"), fails("NonStringCellsInTreatAsEmpty")},
        {with("'treatAsEmpty', 1"), fails("NonStringsInTreatAsEmpty")},
        {with("'emptyvalue', 'a'"), fails("NotNumericScalar")},
        {with("'delimiter', ',', 'whitespace', ' ,'"),
         warns("KORVEX:textscan:DelimiterSpaceConflict", "{[1; 2]}")},
    });
}

TEST_F(Textscan, LeavesTheSourceWhereItStopped) {
    writeFile("data.txt", "1,a\r\n2,b\r\n3,c\r\nend\r\n");
    // The cases share f and continue from one another's position. "1,a" and its CR LF are 5 bytes
    // and "2,b" ends at byte 8, so the position is before that line end. The next scan reads row
    // 3, fails on "end" and must leave that word for fgets. For a string, p counts characters: "é
    // 1 " is 4, and counting bytes would give 5 and cut "rest" short.
    expectCases({
        {"f = fopen('data.txt'); [c, p] = textscan(f, '%f%s', 2, 'delimiter', ','); {c{1}, p, "
         "ftell(f)}",
         "{[1; 2], 8, 8}"},
        {"textscan(f, '%f%s', 'delimiter', ',')", "{3, {'c'}}"},
        {"strtrim(fgets(f))", "'end'"},
        {"fseek(f, 0, 'bof'); textscan(f, '%s'); feof(f) == 1", "true"},
        {R"(fseek(f, 0, 'bof'); textscan(f, '%[^\n]', 1); textscan(f, '%[^\n]', 1))", "{{'2,b'}}"},
        {"s = 'é 1 rest'; [c, p] = textscan(s, '%s%f', 1); s(p+1:end)", "'rest'"},
    });
}

TEST_F(Textscan, ReadsLargeFilesAndPipes) {
    constexpr int rows = 40000;
    std::string data;
    // Row i reads as i.5e1, which is i * 10 + 5, so row 1 is 15. The two-byte letters ö and ß let
    // a buffer end fall inside a character as well.
    for (int i = 1; i <= rows; ++i) data += std::to_string(i) + ".5e1,\"größe\"\r\n";
    writeFile("data.txt", data);
    run("c = textscan(fopen('data.txt'), '%f%q', 'delimiter', ',');");
    expectCases({{"{c{1}, sum(strcmp(c{2}, 'größe'))}", "{(1:40000)' * 10 + 5, 40000}"}});

    // Words and numbers that the ends of the file's buffer cut anywhere.
    data.clear();
    // i % 7 is 3 for 3, 10, 17 and so on, which makes 5714 of the 40000 rows.
    for (int i = 1; i <= rows; ++i)
        data += "größe-" + std::to_string(i % 7) + "," + std::to_string(i) + "\n";
    writeFile("words.txt", data);
    run("w = textscan(fopen('words.txt'), '%s%f', 'delimiter', ',');");
    expectCases({{"{sum(strcmp(w{1}, 'größe-3')), w{2}}", "{5714, (1:40000)'}"}});

    // An empty format reads the data twice, and a pipe cannot go back.
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    // Opening a pipe blocks until its other end is open too, so the writer needs a thread of its
    // own. The jthread joins when the test ends.
    const std::jthread writer([] { writeBytes("pipe", "1 2\r\n3 4\r\n"); });
    expectCases({{"textscan(fopen('pipe'), '')", "{[1; 3], [2; 4]}"}});
}

}  // namespace
}  // namespace korvex::test
