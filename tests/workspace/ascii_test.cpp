/*
 * Checks how matrices are loaded from plain text and saved with -ascii, by running scripts on
 * small files. expectLoads writes a text, loads it and compares the variable or the error, while
 * savedText returns the saved bytes for tests of the exact layout. Other tests save to a file and
 * load it back to see which values got through. BetweenPasses changes a file in the middle of a
 * load, which reads it twice: once to size the matrix and once to fill it.
 */
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <functional>

#include "support/k_test.h"

namespace korvex::test {
namespace {

class Ascii : public KTest {
protected:
    struct File {
        std::string text;
        Expectation expected;
    };

    void expectLoads(const std::vector<File>& files) {
        for (const auto& [text, expected] : files) {
            // Some texts run to hundreds of thousands of bytes, so only their start goes into a
            // failure message.
            SCOPED_TRACE(text.substr(0, 80));
            writeFile("data.txt", text);
            expectCases({{"x = load('data.txt'); x", expected}});
        }
    }

    // out.txt stays between calls, so -append in the arguments adds to what the call before it
    // left.
    std::string savedText(const std::string& arguments) {
        run("save out.txt -ascii " + arguments);
        return readFile("out.txt");
    }
};

TEST_F(Ascii, LoadsRowsAndValues) {
    // Commas, semicolons, spaces and tabs all separate, and several in a row count as one, so "
    // 1,2;;3\t\t4 " is a single row of four. Lines without values make no row. Letters after a
    // number are dropped, as in 2abc, but a word that does not begin as a number is an error.
    expectLoads({
        {"1 2\n3 4\n", "[1 2; 3 4]"},
        {" 1,2;;3\t\t4 ", "[1 2 3 4]"},
        {"1 2\r\n3 4\r5 6", "[1 2; 3 4; 5 6]"},
        {"% head\n\n1 2% 9, x\r3 4 %%\n , \n% end", "[1 2; 3 4]"},
        {"Inf -INF nan +inf 1e999", "[Inf, -Inf, NaN, Inf, Inf]"},
        {"1d2 1D-2 +.5 2abc 0x10", "[100 0.01 0.5 2 16]"},
        {"", "[]"},
        {"1 % \xff\n2\n", "[1; 2]"},
        // Rows of values are counted from 1, as by unknownText.
        {"1 2\n\n3\n", raises("KORVEX:load:numColumnsNotSame", "on line 2 of")},
        {"1 2\n% c\n3 4\n5 6 7\n", raises("KORVEX:load:numColumnsNotSame", "on line 3 of")},
        {"% c\n1 2\n3 head\n", raises("KORVEX:load:unknownText", "line number 2 of")},
        {"head%s\n", raises("KORVEX:load:unknownText", "\n\"head\".")},
        {"1\n\xff\n2\n", raises("KORVEX:load:unknownText")},
    });
}

TEST_F(Ascii, ValuesAndCommentsMayBeLongerThanAnyBuffer) {
    // Leading zeros make a value as long as needed without changing it.
    const std::string zeros(200'000, '0');
    const std::string digits = "00000000000000000";
    // The 65534 spaces put 12345 at bytes 65534 to 65538, across the 64 KiB mark. A reader that
    // lost the start of a cut number would return fewer digits.
    expectLoads({
        {zeros + "7 1 %" + zeros + " 5\n2 " + zeros + "3", "[7 1; 2 3]"},
        {std::string(65534, ' ') + "12345 6", "[12345 6]"},
        // Values longer than a block of the search, ended by each kind of byte.
        {digits + "1," + digits + "2;" + digits + "3%c\n" + digits + "4\t" + digits + "5 " +
             digits + "6\r\n",
         "[1 2 3; 4 5 6]"},
        {digits + "1\x01 " + digits + "2\xe9" + digits + " 3", "[1 2 3]"},
    });
}

TEST_F(Ascii, NamesTheVariableAfterTheFile) {
    // Only the last extension goes; other characters that a name cannot hold become underscores,
    // one for each byte, so é gives two. An X goes in front where the name would not start with a
    // letter. The result is cut to 63 characters: "X__" and 60 letters. The keyword if is kept as
    // it is.
    const std::vector<std::pair<std::string, std::string>> names{
        {"sub/data.txt", "data"},
        {"1x.dat", "X1x"},
        {"my-file.v2.txt", "my_file_v2"},
        {".txt", "X"},
        {"if.txt", "if"},
        {"\xc3\xa9" + std::string(70, 'a'), "X__" + std::string(60, 'a')},
    };
    for (const auto& [file, variable] : names) {
        writeFile(file, "1");
        // clear comes first so that who lists nothing but the loaded variable.
        expectCases({{"clear; load(" + literal(file) + "); who()", "{'" + variable + "'}"}});
    }
}

TEST_F(Ascii, AReadErrorIsNoEndOfFile) {
    writeFile("folder/file", "");
    // A folder can be opened but not read, and /proc/self/mem fails at its first byte, where no
    // memory is mapped. Taking either failure for the end of the file would give an empty matrix.
    expectCases({
        {"load folder", raises("KORVEX:load:cantReadFile")},
        {"load /proc/self/mem -ascii", raises("KORVEX:load:cantReadFile")},
    });
}

/// Acts at the first allocation after a file has been read: that of the matrix, between the passes.
class BetweenPasses final : public utMemAllocatorHook {
public:
    BetweenPasses(const char* file, std::function<void()> action) : action_(std::move(action)) {
        // The watch ends after the first read of the file, so later reads do not trigger the
        // action again.
        inotify_add_watch(watcher_, file, IN_ACCESS | IN_ONESHOT);
        utInstallMemAllocatorHook(*this);
    }
    ~BetweenPasses() override {
        // The hook goes first, so that no allocation can reach noteAllocation after the descriptor
        // is closed.
        utUninstallMemAllocatorHook(*this);
        close(watcher_);
    }

private:
    void noteAllocation(void*) noexcept override {
        std::array<char, 256> events;
        // Reading takes the event off the queue before the action runs, so allocations made by the
        // action itself find nothing and do not start it again. An exception from the action would
        // end the program, as this method is noexcept.
        if (read(watcher_, events.data(), events.size()) > 0) action_();
    }
    void noteRelease(void*) noexcept override {}

    // Non-blocking, because allocations also happen before the file is read, and a read without an
    // event must return at once.
    int watcher_ = inotify_init1(IN_NONBLOCK);
    std::function<void()> action_;
};

TEST_F(Ascii, AFileThatChangesBetweenThePassesIsAnError) {
    // Fewer rows, a short row, more rows, more columns, and last a text of the same shape that is
    // only longer.
    for (const char* changed :
         {"1 2\n", "1 2\n3\n", "1 2\n3 4\n5 6\n", "1 2 3\n4 5 6\n", "1 2\n3 44444444\n"}) {
        SCOPED_TRACE(changed);
        writeFile("data.txt", "1 2\n3 4\n");
        const BetweenPasses change("data.txt", [&] { writeFile("data.txt", changed); });
        expectCases({{"load data.txt", raises("KORVEX:load:FileIsGrowing")}});
    }
}

TEST_F(Ascii, SavesFixedFields) {
    run("a = [1 NaN; -Inf, -1e-300]; b = 'A'; c = zeros(2, 0);");
    // Each field is 16 wide and aligned right, and -1.0000000e-300 takes 15 of them. Characters
    // are saved as their codes, so 'A' is 65. The later of -double and -single wins, and a 2-by-0
    // matrix appends two empty lines.
    EXPECT_EQ(savedText("a"),
              "   1.0000000e+00             NaN\n            -Inf -1.0000000e-300\n");
    EXPECT_EQ(savedText("b -double -tabs"), "   6.5000000000000000e+01\t\n");
    EXPECT_EQ(savedText("b -double -single"), "   6.5000000e+01\n");
    EXPECT_EQ(savedText("c -append"), "   6.5000000e+01\n\n\n");
}

TEST_F(Ascii, SavesRequestsInTurnAndEachByName) {
    // First c gives 3, then * gives a, b and c in order of name and not of creation, 1 2 3, then a
    // gives 1 again. The second case needs enough digits for every double to come back equal, from
    // the smallest to the largest.
    expectCases({
        {"s.b = 2; s.a = 1; s.c = 3; save f -ascii -struct s c * a; load('f')", "[3; 1; 2; 3; 1]"},
        {"x = [0.1, 1/3, 4.9e-324, -1.7976931348623157e308]; save f x -ascii -double; load('f')",
         "x"},
    });
}

TEST_F(Ascii, WarnsOfWhatItCannotSave) {
    const auto saving = [](const std::string& value) {
        // y is saved after x, so a result of 5 shows both that x was left out and that the save
        // went on. A complex x is saved by its real part, which gives [1; 5].
        return "x = " + value + "; y = 5; save f x y -ascii; load('f')";
    };
    expectCases({
        {saving("true"), warns("KORVEX:save:unsupportedTypeForAsciiFile", "5")},
        {saving("zeros(1, 1, 2)"), warns("KORVEX:save:unsupportedTypeForAsciiFile", "5")},
        {saving("sparse(1)"), warns("KORVEX:save:sparseUnsupportedForAsciiFile", "5")},
        {saving("1 + 2i"), warns("KORVEX:save:imaginaryDataIgnoredForAsciiFile", "[1; 5]")},
    });
}

TEST_F(Ascii, AFullDiskIsAnError) {
    // Every write to /dev/full fails for lack of space. One value is short enough to meet that
    // only at closing, while 10000 values of 16 bytes meet it during the writing.
    expectCases({
        {"x = 1; save /dev/full x -ascii", raises("KORVEX:save:errorClosingFile")},
        {"x = zeros(100); save /dev/full x -ascii", raises("KORVEX:save:cantWriteFile")},
    });
}

}  // namespace
}  // namespace korvex::test
