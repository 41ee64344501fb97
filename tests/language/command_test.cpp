/*
 * Runs korvex as a process of its own and checks its exit status, standard output and standard
 * error. The tests first write the K-files they need, then start the program through runKorvex or,
 * where a signal must arrive during the run, through a shell. Nothing is shared with the
 * interpreter inside the test process, so settings reach the program only by arguments, input,
 * files and the environment.
 */
#include <sys/wait.h>

#include <cstdlib>

#include <gmock/gmock.h>

#include "support/k_test.h"

namespace korvex::test {
namespace {

using testing::HasSubstr;

class Command : public KTest {};

TEST_F(Command, RunsCodeFilesAndInput) {
    writeFile("script.k", "fprintf('script')");
    // Running a file that begins with a function calls that function; the printed word comes from
    // tag, so local functions must be found too.
    writeFile("lib/main.k", "function main\nfprintf(tag);\nfunction t = tag\nt = 'function';");
    const struct {
        std::vector<std::string> arguments;
        // Input is read statement by statement: in the matrix case the dots join 1 and 2 into one
        // row, and the loop takes columns, so 1, 3, 2, 4 are printed.
        std::string input;
        int status;
        std::string output;
        std::string errorPart;
    } cases[] = {
        {{"-e", "fprintf('%d', 1 + 1)"}, "", 0, "2", ""},
        {{"script.k"}, "", 0, "script", ""},
        {{"lib/main.k"}, "", 0, "function", ""},
        {{"-e", "fprintf('a'); error('my:id', 'b'); fprintf('c')"}, "", 1, "a", "my:id"},
        {{"-e", "try, quit(3), end, fprintf('after')"}, "", 3, "", ""},
        {{"missing.k"}, "", 1, "", "missing.k"},
        {{"-e"}, "", 2, "", "korvex: -e needs the code to run\nUsage"},
        {{"--bad"}, "", 2, "", "korvex: unknown option '--bad'\nUsage"},
        {{"script.k", "more"}, "", 2, "", "korvex: unexpected argument 'more'\nUsage"},
        {{}, "x = [1 ...\n2\n3 4];\nfor i = x\nfprintf('%d', i);\nend", 0, "1324", ""},
        // Input that is not typed goes on after an error, but then fails unless quit says not.
        {{}, "x = 1;\nunknown\nx = (\nfprintf('%d', x)\nquit\nx\n", 1, "1", "unknown"},
        {{}, "error('x')\ndisp(2)\n", 1, "2\n", "Error: x"},
        {{}, "error('x')\nquit(0)\n", 0, "", "Error: x"},
        {{}, "try, error('x'), end\ndisp(2)\n", 0, "2\n", ""},
        {{}, "if 0\nx = (\nfprintf('skipped')\nend\n", 1, "", "line 2"},
        {{}, "if 1\n", 1, "", "Syntax error"},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(testing::PrintToString(expected.arguments) + expected.input);
        const ProcessResult result = runKorvex(expected.arguments, expected.input);
        EXPECT_EQ(result.status, expected.status);
        EXPECT_EQ(result.output, expected.output);
        // An empty errorPart demands silence, which HasSubstr cannot check because every text
        // contains the empty one.
        EXPECT_EQ(result.errors.empty(), expected.errorPart.empty()) << result.errors;
        EXPECT_THAT(result.errors, HasSubstr(expected.errorPart));
    }
}

TEST_F(Command, AnErrorAfterOutputToAnotherPlaceStartsNoLine) {
    const ProcessResult result = runKorvex({"-e", "fprintf('a'); warning('b'); error('c')"});
    EXPECT_EQ(result.output, "a");
    // The whole text is compared, so a line break put before the warning to end the unfinished "a"
    // would fail here.
    EXPECT_EQ(result.errors, "Warning: b\nError: c\n");
}

TEST_F(Command, TakesItsSearchPathFromTheEnvironment) {
    writeFile("lib/fail.k", "function fail\nerror('broken');");
    // The first folder does not exist, and the search must still go on to the second.
    setenv("KORVEX_PATH", ("/nowhere:" + (folder() / "lib").string()).c_str(), 1);
    const ProcessResult result = runKorvex({"-e", "fail"});
    // The variable belongs to the whole test process, and programs started later would inherit it.
    unsetenv("KORVEX_PATH");
    EXPECT_THAT(result.errors, HasSubstr("fail.k, line 2"));
}

// Statements that nobody types end with Ctrl-C, as a file that korvex runs does.
TEST_F(Command, CtrlCEndsInputThatIsNotTypedAndCannotBeCaught) {
    // The signal is sent once the loop has shown, by its file, that it runs.
    writeFile("input",
              "try, fclose(fopen('running', 'w')); while 1, end, catch, fprintf('caught'); end\n"
              "fprintf('after')\n");
    std::filesystem::create_symlink(programFolder() / "korvex", "korvex");
    // The shell redirects itself, and exec then turns it into korvex under the same process
    // number. In the background part $$ still means that number, so the signal reaches korvex;
    // kill -0 ends the wait if korvex is gone already.
    const int status = std::system(
        "exec <input >output 2>errors; (until [ -e running ]; do "
        "kill -0 $$ || exit; sleep 0.01; done; kill -INT $$) & exec ./korvex");
    // 130 is 128 plus SIGINT's number 2. The program has to exit with it: for a process that the
    // signal killed, WEXITSTATUS would not give 130.
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(readFile("output"), "");
    EXPECT_EQ(readFile("errors"), "Operation terminated by user.\n");
}

}  // namespace
}  // namespace korvex::test
