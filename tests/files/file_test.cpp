// Opening, closing, positioning and reading lines.

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <thread>
#include <vector>

#include "file_fixture.h"

namespace korvex::test {
namespace {

using Files = FileTest;

TEST_F(Files, ReuseTheLowestFreeIdentifier) {
    // The cases share one session. Closing 4 and 3 leaves 5 in use, so the next three files get 3,
    // 4 and 6. Closing 'all' succeeds also when nothing is open, and after it the numbers start at
    // 3 again.
    expectCases({
        {"fopen('all')", "[]"},
        {"[fopen('a', 'w') fopen('b', 'w') fopen('c', 'w')]", "[3 4 5]"},
        {"fclose(4); fclose(3); fopen('all')", "5"},
        {"[fopen('a') fopen('b') fopen('c')]", "[3 4 6]"},
        {"[fclose('all') fclose('all') fopen('a')]", "[0 0 3]"},
        {"fclose(1)", raises("KORVEX:badFileId")},
        {"fclose(7)", raises("KORVEX:badFileId")},
        {"fclose('ALL')", raises("KORVEX:badCloseOption")},
        {"ftell(7)", raises("KORVEX:badFileId")},
    });
    // A value that cannot be an identifier is another error than a well-formed one that names no
    // file, such as 7 above.
    for (const std::string bad : {"3.0000001", "-1", "NaN", "1e300", "[3 3]", "[]", "int8(3)"}) {
        expectCases({{"feof(" + bad + ")", raises("KORVEX:FileIO:InvalidFid")}});
    }
}

TEST_F(Files, TellWhatTheyWereOpenedWith) {
    writeFile("library/found", "x");
    // The four outputs come back in their normal form, whatever spelling was used to open: 'Wt+'
    // is told as 'W+', 'B' as 'big-endian' and 'cp1252' as 'windows-1252'. A number that names no
    // file, here -3, gives four empty texts instead of an error.
    const std::string ask = "[n, p, m, e] = fopen(f); {n, p, m, e}";
    expectCases({
        {"f = 1.5;" + ask, "{'\"stdout\"', 'a', 'little-endian-64', 'UTF-8'}"},
        {"f = -3;" + ask, "{'', '', '', ''}"},
        {"f = fopen('new', 'Wt+', 'B', 'cp1252');" + ask,
         "{'new', 'W+', 'big-endian', 'windows-1252'}"},
        {"addpath('library'); f = fopen('found', 'r', 'Big-Endian-64');" + ask,
         "{" + literal(canonical(folder() / "library/found").string()) +
             ", 'r', 'big-endian-64', 'UTF-8'}"},
    });
}

TEST_F(Files, RefuseBadArgumentsBeforeTouchingAnything) {
    // Several cases below ask for 'w', which would empty the file if it were opened before all
    // arguments were checked. The contents are compared at the end for that reason.
    writeFile("data", "precious");
    // Where two arguments are bad, the earlier one is reported: '+w' before the format 'x'. A
    // format or encoding with percent signs must appear in the message as it was typed. A name
    // with a null character must fail and not open the part before it, 'data'. A file that cannot
    // be opened gives -1, not an error.
    expectCases({
        {"fopen(3, 'x')", raises("KORVEX:badfilename_ka")},
        {"fopen('data', '+w', 'x')", raises("KORVEX:badpermission_ka")},
        {"fopen('data', '')", raises("KORVEX:badpermission_ka")},
        {"fopen('data', 1)", raises("KORVEX:badpermission_ka")},
        {"fopen('data', 'wx')", raises("KORVEX:fopen:IncorrectFileMode")},
        {"fopen('data', 'wr')", raises("KORVEX:fopen:ConflictingExclusiveFileModes")},
        {"fopen('data', 'w', ' ', 1)", raises("KORVEX:badMachineFormat")},
        {"fopen('data', 'r', 'ieee-le')",
         raises("KORVEX:badMachineFormat",
                "Unknown machine format 'ieee-le': use native (n), little-endian (l), "
                "big-endian (b), little-endian-64 (a) or big-endian-64 (s).")},
        {"fopen('data', 'r', '%s%d')", raises("KORVEX:badMachineFormat", "format '%s%d': use")},
        {"fopen('data', 'r', 5)", raises("KORVEX:badMachineFormat", "must be native (n), little")},
        {"fopen('data', 'w', 'n', 1)", raises("KORVEX:fopen:EncodingString")},
        {"fopen('data', 'w', 'n', '%s')", raises("KORVEX:iofun:InvalidEncoding", "'%s'")},
        {"fopen('data', 'r', 'n', 'nonsense')", raises("KORVEX:iofun:InvalidEncoding")},
        {"fopen(['data' 0 '.txt'], 'w')", "-1"},
        {"fopen('.')", "-1"},
        {"[f, m] = fopen('missing'); {f, m}", "{-1, " + literal(std::strerror(ENOENT)) + "}"},
        {"fopen('all')", "[]"},
        {"[f, m] = fopen('data', 'a'); {m, status(f)}", "{'', 0}"},
    });
    EXPECT_EQ(readFile("data"), "precious");
}

TEST_F(Files, SeekOnlyWithinTheFile) {
    run("f = holding(1:10);");
    // Each seek starts from position 4, so a failed one is seen to leave the position alone. The
    // row holds the result, the status and the position: -3 from the current place gives [0 0 7].
    const auto seek = [](const std::string& arguments) {
        return "fseek(f, 4, 'bof'); [fseek(f, " + arguments + ") status(f) ftell(f)]";
    };
    // In a file of 10 bytes, position 10 is the last one allowed. Status -27 means beyond the end,
    // -26 before the start, -25 NaN, and -28 a fraction or a uint64. Adding int64(Inf) to position
    // 4 would overflow, yet must still count as beyond the end. The last cases fix the order of
    // the checks: the types of both arguments, then the value of the offset, then the origin.
    expectCases({
        {seek("10, 'bof'"), "[0 0 10]"},
        {seek("int8(-4), 'cof'"), "[0 0 0]"},
        {seek("6, 0"), "[0 0 10]"},
        {seek("-3, 1"), "[0 0 7]"},
        {seek("11, -1"), "[-1 -27 4]"},
        {seek("1, 'eof'"), "[-1 -27 4]"},
        {seek("-11, 'eof'"), "[-1 -26 4]"},
        {seek("-5, 'cof'"), "[-1 -26 4]"},
        {seek("int64(Inf), 'cof'"), "[-1 -27 4]"},
        {seek("int64(-Inf), 'eof'"), "[-1 -26 4]"},
        {seek("1e300, 0"), "[-1 -27 4]"},
        {seek("-Inf, 0"), "[-1 -26 4]"},
        {seek("NaN, 0"), "[-1 -25 4]"},
        {seek("1.5, 0"), "[-1 -28 4]"},
        {seek("uint64(1), 0"), "[-1 -28 4]"},
        {seek("'1', {}"), raises("KORVEX:fseek:offsetMustBeDouble")},
        {seek("[1 2], int8(0)"), raises("KORVEX:fseek:originMustBeDouble")},
        {seek("1i, 2"), raises("KORVEX:badOffset")},
        {seek("0, 'BOF'"), raises("KORVEX:badOrigin")},
        {seek("0, []"), raises("KORVEX:badOrigin")},
    });
}

TEST_F(Files, ReportOnlyTheLastOperation) {
    // Reading exactly the three bytes there are does not meet the end; the next read does, and
    // gives -4. The failed fopen in between leaves the state of f alone. Clearing returns the old
    // message and resets feof as well, and a successful write or seek does the same to feof or the
    // status.
    expectCases({
        {"f = holding(1:3, 'r+'); fread(f, 3); [status(f) feof(f)]", "[0 0]"},
        {"fopen('missing'); fread(f); [status(f) feof(f)]", "[-4 1]"},
        {"fread(f); {ferror(f, 'clear'), ferror(f), feof(f)}", "{'At end-of-file.', '', 0}"},
        {"fread(f); [fwrite(f, 'ab', 'char') status(f)]", "[2 0]"},
        {"fread(f); fseek(f, 0, 'cof'); feof(f)", "0"},
        {"ferror(f, 1)", raises("KORVEX:clearNotText")},
        {"ferror(f, 'Clear')", raises("KORVEX:badClearOption")},
        {"f = holding(1:3); [fwrite(f, 1) status(f) fread(f, 1) status(f)]",
         "[0 " + std::to_string(EBADF) + " 1 0]"},
        {"f = holding(1:3, 'a'); {fread(f), status(f)}", "{[], -3}"},
    });
}

TEST_F(Files, MixReadingAndWriting) {
    // No seek is needed between reading and writing. After one byte is read, the 9 replaces the
    // second and the next read gives 3. In 'A+' the write goes to the end wherever reading stood,
    // so the position becomes 4.
    expectCases({
        {"f = holding(1:5, 'r+'); fread(f, 1); fwrite(f, 9); [ftell(f) fread(f, 1)]", "[2 3]"},
        {"contents(f)", "[1 9 3 4 5]"},
        {"f = holding(1:5, 'W+'); fwrite(f, 6:8); [ftell(f) fseek(f, -2, 'eof') fread(f, 1)]",
         "[3 0 7]"},
        {"f = holding(1:3, 'A+'); fread(f, 1); fwrite(f, 9); [ftell(f) contents(f)]",
         "[4 1 2 3 9]"},
    });
}

TEST_F(Files, FlushEveryWriteUnlessAskedNotTo) {
    // The files are read from outside while both are still open: 'w' has written its byte by then,
    // and 'W' holds it back until the file is closed.
    run("a = fopen('eager', 'w'); b = fopen('lazy', 'W'); fwrite(a, 'x'); fwrite(b, 'x');");
    EXPECT_EQ(readFile("eager"), "x");
    EXPECT_EQ(readFile("lazy"), "");
    run("fclose(b);");
    EXPECT_EQ(readFile("lazy"), "x");
}

TEST_F(Files, ThatAreLeftOpenAreClosedAtExit) {
    // A process of its own is needed, since the exit is what is tested. Both the buffer of 'W' and
    // the half byte are pending then: 4, 5 and 6 become 0x45 and 0x60, the last four bits being
    // zero.
    const auto result = runKorvex({"-e", "f = fopen('data', 'W', 'b'); fwrite(f, 4:6, 'ubit4');"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(readFile("data"), "\x45\x60");
}

TEST_F(Files, ShowAFullDisk) {
    const std::string noSpace = std::to_string(ENOSPC);
    // Every write to /dev/full fails with ENOSPC. With 'w' the failure shows in fwrite itself;
    // with 'W' fwrite counts three buffered values and the seek, which has to write them, fails.
    // Closing a single file with bits that cannot be written raises an error but still frees the
    // identifier, while closing 'all' returns -1.
    expectCases({
        {"f = fopen('/dev/full', 'w'); [fwrite(f, 1:3) status(f)]", "[0 " + noSpace + "]"},
        {"[fwrite(f, zeros(1, 1e5)) status(f)]", "[0 " + noSpace + "]"},
        {"fwrite(f, 1, 'ubit1'); fclose(f)", raises("KORVEX:badFileId")},
        {"fopen('all')", "[]"},
        {"f = fopen('/dev/full', 'W'); [fwrite(f, 1:3) fseek(f, 0, 0) status(f)]",
         "[3 -1 " + noSpace + "]"},
        {"[fwrite(f, 1:3) fclose('all')]", "[3 -1]"},
    });
}

TEST_F(Files, TellWhyPendingBitsCannotBeWritten) {
    // Nothing is mapped at address 0, so the byte that the bit is to join cannot be read.
    const std::string failed = "[0 " + std::to_string(EIO) + "]";
    // Writing the bit succeeds because it is only kept for now. The calls that follow have to
    // complete its byte first, and each reports that this failed.
    expectCases({
        {"f = fopen('/proc/self/mem', 'r+'); [fwrite(f, 1, 'ubit1') status(f)]", "[1 0]"},
        {"[numel(fread(f, 1)) status(f)]", failed},
        {"[fwrite(f, 1) status(f)]", failed},
        {"{fgets(f), status(f)}", "{'', -31}"},
        {"fclose('all')", "-1"},
    });
}

TEST_F(Files, OfTheCommandWindowOnlyPrint) {
    // Null characters are not printed, so 97 0 98 shows as "ab". Position queries on these
    // identifiers fail with -1 but leave the status at 0.
    expectCases({
        {"fwrite(1, [97 0 98])", prints("ab")},
        {"[ftell(1) fseek(1, 0, 0) status(1) feof(0)]", "[-1 -1 0 0]"},
        {"fgets(0)", raises("KORVEX:notimplemented_ka")},
        {"fread(1)", raises("KORVEX:notimplemented_ka")},
        {"fwrite(0, 1)", raises("KORVEX:notimplemented_ka")},
        {"fwrite(1, 1, 'uint8', 1)", raises("KORVEX:notimplemented_ka")},
    });
    // The text sent to identifier 1 must not turn up in the error output. The count is in
    // characters: 2, though "né" takes three bytes in UTF-8.
    EXPECT_EQ(errorOutputOf("n = fwrite(2, 'né', 'char'); fwrite(1, 'out')"), "né");
    EXPECT_EQ(numberOf("n"), 2);
}

TEST_F(Files, GiveLinesWithTheirTerminators) {
    const std::string line = "[s, t] = fgets(f); {s, t, status(f)}";
    // Two different end characters in a row form one terminator, and two equal ones end two lines:
    // after 'c', 13 13 gives a line and then an empty one. Status -4 after 97 10 shows that a lone
    // 10 makes fgets look for a 13 behind it and so meet the end of the file.
    expectCases({
        {"f = holding([97 13 10 98 10 13 99 13 13 100 10 10 101]);" + line,
         "{['a' 13 10], [13 10], 0}"},
        {line, "{['b' 10 13], [10 13], 0}"},
        {line, "{['c' 13], 13, 0}"},
        {"double(fgets(f))", "13"},
        {line, "{['d' 10], 10, 0}"},
        {"double(fgets(f))", "10"},
        {line, "{'e', [], -4}"},
        {line, "{-1, [], -4}"},
        {"f = holding([97 10]);" + line, "{['a' 10], 10, -4}"},
        {"f = holding([97 10], 'a');" + line, "{'', [], -3}"},
        {"f = holding([], 'w');" + line, "{'', [], -3}"},
        {"f = holding([], 'w+');" + line, "{-1, [], -3}"},
        {"f = fopen('/proc/self/mem');" + line, "{-1, [], " + std::to_string(EIO) + "}"},
    });
}

TEST_F(Files, GiveLinesUpToALimit) {
    // A limit is cut to a whole number, so 2.9 gives two characters. It may also fall inside a
    // terminator: "c" and 13 fill a limit of 2, and the 10 left over is the next line by itself.
    expectCases({
        {"f = holding([97 98 99 13 10 100]); {fgets(f, 0), fgets(f, 2.9)}", "{'', 'ab'}"},
        {"[s, t] = fgets(f, 2); {s, t}", "{['c' 13], 13}"},
        {"{double(fgets(f, Inf)), fgets(f, 1), feof(f)}", "{10, 'd', 1}"},
        {"fgets(f, -1)", raises("KORVEX:fgets:InvalidSize")},
        {"fgets(f, NaN)", raises("KORVEX:fgets:InvalidSize")},
        {"fgets(f, single(1))", raises("KORVEX:fgets:ncharMustBeDouble")},
        {"fgets(f, [])", raises("KORVEX:emptyCount")},
        {"f = holding([ones(1, 40) * 97, 13, 98]); {fgets(f, 17), fgets(f, 23), fgets(f, 1)}",
         "{char(ones(1, 17) * 97), char(ones(1, 23) * 97), char(13)}"},
    });
}

// The lengths put every part of a character and of a terminator on the edge of the first refill.
TEST_F(Files, GiveLinesThatSpanRefills) {
    // With 4094, the three bytes of the euro sign lie at offsets 4094 to 4096 and so on both sides
    // of 4096. The longest line needs many refills.
    for (const std::size_t length : {4091, 4092, 4093, 4094, 4095, 4096, 200000}) {
        for (const std::string tail : {"€\r\n", "\r\n", "\n"}) {
            const std::string first = std::string(length, 'x') + tail;
            writeFile("data", first + "€nd");
            EXPECT_EQ(textOf("fclose('all'); f = fopen('data'); fgets(f)"), first);
            // The position counts the bytes of the line that was given, not those read ahead to
            // find its end.
            EXPECT_EQ(numberOf("ftell(f)"), first.size());
            EXPECT_EQ(textOf("fgets(f)"), "€nd");
        }
    }
}

namespace {

// Compared with a line's length, this is never reached, so the same loop serves with and without a
// limit.
constexpr std::size_t noLimit = std::numeric_limits<std::size_t>::max();

/// The lines that fgets with a limit of `most` characters should give, as the text and the
/// number of bytes of the file up to its end.
struct ExpectedLine {
    std::u16string text;
    std::size_t end;
};

// A plain model of fgets, one character at a time. With a limit of 3, "ab\r\ncd" gives "ab\r",
// "\n" and "cd", ending at bytes 3, 4 and 6 if each character takes one. The limit must be at
// least 1, or `start` would not move on.
std::vector<ExpectedLine> splitIntoLines(std::u16string_view text, std::size_t most,
                                         std::size_t (*bytesOf)(char16_t)) {
    const auto isEnd = [](char16_t c) { return c == u'\n' || c == u'\r'; };
    std::vector<ExpectedLine> lines;
    std::size_t bytes = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t stop = start;
        while (stop < text.size() && stop - start < most) {
            const char16_t c = text[stop++];
            if (!isEnd(c)) continue;
            // A second end character joins the first only if it differs and the limit leaves room
            // for it.
            if (stop < text.size() && stop - start < most && isEnd(text[stop]) && text[stop] != c) {
                ++stop;
            }
            break;
        }
        // The sum runs on over all lines, as it is compared with ftell and not with a line's own
        // size.
        for (std::size_t i = start; i < stop; ++i) bytes += bytesOf(text[i]);
        lines.push_back({std::u16string(text.substr(start, stop - start)), bytes});
        start = stop;
    }
    return lines;
}

}  // namespace

// Short and long lines, with every terminator and characters beyond ASCII in several places, some
// across the edge of a refill, read whole and in pieces, must split as the rules say they do.
TEST_F(Files, SplitLinesOfEveryKind) {
    std::u16string text;
    const std::u16string_view ends[] = {u"\n", u"\r\n", u"\r", u"\n\r", u"\n\n", u"\r\r"};
    for (std::size_t length = 0; length < 200; ++length) {
        // Lengths run from 0 to 49 again and again, with two exceptions: 120 gives 4020 characters
        // and 130 gives 330.
        std::u16string line(length % 50 + (length == 120 ? 4000 : 0) + (length == 130 ? 300 : 0),
                            u'a' + static_cast<char16_t>(length % 26));
        if (length % 7 == 3) line.insert(line.size() / 2, 1, u'\u00e9');
        if (length % 11 == 5) line.insert(0, 1, u'\u00e9');
        text += line;
        // An empty line lets two terminators run together: length 49 ends in "\r\n" and the empty
        // line of 50 adds "\r". The expected lines are therefore split from the whole text and not
        // collected here.
        text += ends[length % std::size(ends)];
    }
    text += u"no end\u00e9";

    // The two functions must agree: bytesOf gives the number of bytes that encode produces for one
    // unit.
    struct Encoding {
        const char* name;
        std::size_t (*bytesOf)(char16_t);
        std::string (*encode)(std::u16string_view);
    };
    const Encoding encodings[] = {
        {"UTF-8", [](char16_t c) -> std::size_t { return c < 0x80 ? 1 : 2; },
         [](std::u16string_view units) {
             std::string bytes;
             for (const char16_t c : units) {
                 if (c < 0x80) {
                     bytes += static_cast<char>(c);
                 } else {
                     // Two bytes reach up to U+07FF, enough for the only character beyond ASCII
                     // here: U+00E9 becomes 0xC3 0xA9.
                     bytes += static_cast<char>(0xC0 | (c >> 6));
                     bytes += static_cast<char>(0x80 | (c & 0x3F));
                 }
             }
             return bytes;
         }},
        {"ISO-8859-1", [](char16_t) -> std::size_t { return 1; },
         [](std::u16string_view units) {
             std::string bytes;
             for (const char16_t c : units) bytes += static_cast<char>(c);
             return bytes;
         }},
    };
    for (const Encoding& encoding : encodings) {
        writeFile("data", encoding.encode(text));
        // A limit of 1 cuts every pair of end characters apart. 5000 exceeds the longest line, so
        // it must give the same lines as no limit.
        for (const std::size_t most :
             {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{16}, std::size_t{17},
              std::size_t{33}, std::size_t{5000}, noLimit}) {
            const std::string limit = most == noLimit ? "" : ", " + std::to_string(most);
            // The loop ends when fgets gives -1, which is no text. The cell then holds the lines,
            // the position after each, feof and that last value.
            const ArrayPtr read = valueOf(
                "fclose('all'); f = fopen('data', 'r', 'n', '" + std::string(encoding.name) +
                "'); c = {}; p = []; s = fgets(f" + limit + "); while ischar(s), c{end + 1} = s;" +
                "p(end + 1) = ftell(f); s = fgets(f" + limit + "); end; {c, p, feof(f), s}");
            const auto expected = splitIntoLines(text, most, encoding.bytesOf);
            const kaArray* lines = kaGetCell(read.get(), 0);
            const auto ends = kaElements<double>(kaGetCell(read.get(), 1));
            // This has to stop the test on a mismatch, because the loop below indexes both results
            // by the expected count.
            ASSERT_EQ(kaGetNumberOfElements(lines), expected.size()) << encoding.name << most;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(kaGetChars(kaGetCell(lines, i)), expected[i].text)
                    << encoding.name << " limit " << most << " line " << i;
                ASSERT_EQ(ends[i], expected[i].end) << encoding.name << most << " line " << i;
            }
            EXPECT_EQ(kaGetScalar(kaGetCell(read.get(), 2)), 1);
            EXPECT_EQ(kaGetScalar(kaGetCell(read.get(), 3)), -1);
        }
    }
}

TEST_F(Files, ReadTheFileThatAReusedIdentifierNowNames) {
    // The new file gets the number that was just freed, so f and g are equal and name one file:
    // reading through f uses up the line, and g finds the end. A complex number without an
    // imaginary part still counts as an identifier, unlike one with a fraction.
    expectCases({
        {"f = holding([97 10 98 10]); fgets(f)", "['a' 10]"},
        {"fclose(f); fgets(f)", raises("KORVEX:badFileId")},
        {"g = holding([99 10]); {g == f, fgets(f), fgets(g)}", "{true, ['c' 10], -1}"},
        {"fgets(f + 0.5)", raises("KORVEX:FileIO:InvalidFid")},
        {"fgets(complex(f, 0))", "-1"},
    });
}

TEST_F(Files, CanBePipes) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    // Opening a pipe waits for the other side, so the writer needs its own thread. It is joined
    // when the test ends.
    const std::jthread writer(
        [] { std::ofstream("pipe") << "a\nb" << std::string(9000, '-') << 'c'; });
    // The 'b' was already there when the first line was read and must not be lost. A pipe cannot
    // be positioned, so the 9000 bytes between 'b' and 'c' have to be skipped by reading them, and
    // ftell fails with ESPIPE.
    expectCases({
        {"f = fopen('pipe'); fgets(f)", "['a' 10]"},
        {"fread(f, [1 Inf], '*char', 9000)", "'bc'"},
        {"[ftell(f) status(f)]", "[-1 " + std::to_string(ESPIPE) + "]"},
    });
}

}  // namespace
}  // namespace korvex::test
