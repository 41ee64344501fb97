// Shell commands as a user meets them: korvex on a terminal, with the test at the keyboard.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>

#include <csignal>
#include <optional>

#include "korvex/descriptor.h"

#include "support/k_test.h"

namespace korvex::test {
namespace {

/// A standard stream of korvex that is a file of the test's folder rather than the terminal.
struct Redirection {
    int stream;  ///< Standard input or output.
    std::string file;
    std::string input = {};  ///< What the file holds, for standard input.
};

class Terminal : public KTest {
protected:
    /// With `pipedInput`, korvex reads its statements from a pipe that `feed` writes to.
    explicit Terminal(const std::optional<Redirection>& redirection = std::nullopt,
                      bool pipedInput = false) {
        FileDescriptor file;
        if (redirection) {
            const bool reads = redirection->stream == STDIN_FILENO;
            if (reads) writeFile(redirection->file, redirection->input);
            file = FileDescriptor(
                open(redirection->file.c_str(),
                     (reads ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC) | O_CLOEXEC, 0600));
            if (!file) throw std::system_error(errno, std::generic_category());
        }
        const std::string program = programFolder() / "korvex";
        const winsize size{.ws_row = 31, .ws_col = 97};
        int ends[2] = {-1, -1};
        if (pipedInput && pipe2(ends, O_CLOEXEC) != 0) {
            throw std::system_error(errno, std::generic_category());
        }
        int master = -1;
        process_ = forkpty(&master, nullptr, nullptr, &size);
        if (process_ == 0) {
            if (file && dup2(file.get(), redirection->stream) < 0) _exit(127);
            if (pipedInput && dup2(ends[0], STDIN_FILENO) < 0) _exit(127);
            _exit(execl(program.c_str(), program.c_str(), nullptr));
        }
        if (pipedInput) close(ends[0]);
        input_ = FileDescriptor(ends[1]);
        if (process_ < 0) throw std::system_error(errno, std::generic_category());
        master_ = FileDescriptor(master);
    }
    ~Terminal() override {
        kill(process_, SIGKILL);
        waitpid(process_, nullptr, 0);
    }

    void type(std::string_view keys) { writeAll(master_.get(), keys); }
    void feed(std::string_view statements) { writeAll(input_.get(), statements); }
    /// So that waiting for korvex to end cannot last for ever.
    void endInput() { input_ = FileDescriptor(); }

    /// Waits for the text, and forgets the screen up to its end.
    testing::AssertionResult shows(std::string_view text) {
        while (screen_.find(text) == screen_.npos) {
            pollfd output{.fd = master_.get(), .events = POLLIN};
            char byte = 0;
            if (poll(&output, 1, 30'000) != 1 || read(master_.get(), &byte, 1) != 1) {
                return testing::AssertionFailure() << "the screen shows only: " << screen_;
            }
            screen_ += byte;
        }
        screen_.clear();
        return testing::AssertionSuccess();
    }

    /// Returns the exit status, or -1 for a signal.
    int awaitExit() const {
        siginfo_t ending{};
        waitid(P_PID, static_cast<id_t>(process_), &ending, WEXITED | WNOWAIT);
        return ending.si_code == CLD_EXITED ? ending.si_status : -1;
    }

    /// Korvex sees the keys only after its command, which reads the pipe `go`, has ended.
    void typeTooLate(std::string_view keys) {
        siginfo_t stop{};
        kill(process_, SIGSTOP);
        waitid(P_PID, static_cast<id_t>(process_), &stop, WSTOPPED);
        type(keys);
        run("s = system('echo >go; sleep 0.3');");
        kill(process_, SIGCONT);
    }

    bool editsLines() const {
        termios modes{};
        return tcgetattr(master_.get(), &modes) == 0 && (modes.c_lflag & ICANON);
    }

private:
    pid_t process_;
    FileDescriptor master_;
    FileDescriptor input_;
    std::string screen_;
};

TEST_F(Terminal, ACommandHasTheWindowAndTheKeyboard) {
    type("!stty size; read name </dev/tty; echo \"<$name>\"\n");
    ASSERT_TRUE(shows("31 97\r\n"));
    EXPECT_FALSE(editsLines());
    type("Adx\177a\r");
    ASSERT_TRUE(shows("<Ada>\r\n>> "));
    EXPECT_TRUE(editsLines());
}

TEST_F(Terminal, ControlCEndsTheCommandAndControlZDoesNotStrandIt) {
    type("s = system('echo $((6 * 7)); exec sleep 600'); fprintf('status %d\\n', s)\n");
    ASSERT_TRUE(shows("42"));
    type("\032\003");
    EXPECT_TRUE(shows("Interrupt\r\nstatus 130"));
}

TEST_F(Terminal, ControlCTwiceInARowEndsACommandThatIgnoresIt) {
    type(
        "s = system('trap \"\" INT; echo $((6 * 7)); read x; echo \"<$x>\"; sleep 600'); "
        "fprintf('status %d\\n', s)\n");
    ASSERT_TRUE(shows("42"));
    type("\003x\r");  // A key between two interrupts makes them two single ones.
    ASSERT_TRUE(shows("<x>"));
    type("\003\003");
    EXPECT_TRUE(shows("Killed\r\nstatus 137"));
    type("!echo $((6 * 7))\n");
    EXPECT_TRUE(shows("42"));
}

TEST_F(Terminal, TheEchoOfControlCIsNoOutput) {
    type("[s, o] = system('echo $((6 * 7)); sleep 600', '-echo');\n");
    ASSERT_TRUE(shows("42"));
    type("\003");
    ASSERT_TRUE(shows("Interrupt"));
    type("fprintf('[%s] %d\\n', o, s)\n");
    EXPECT_TRUE(shows("[42\r\n] 130"));
}

TEST_F(Terminal, AProgramThatSuspendsItselfGoesOn) {
    type("!env --default-signal sh -c 'kill -TSTP $$; echo $((6 * 7))' | cat\n");
    EXPECT_TRUE(shows("42"));
}

TEST_F(Terminal, KeysThatACommandLeftUnreadReachThePrompt) {
    type("!echo $((6 * 7)); until [ -e go ]; do sleep 0.01; done\n");
    ASSERT_TRUE(shows("42"));
    type("a = 11;\r[s, o] = system('printf x'); fprintf('<%s %d>', o, a");
    ASSERT_TRUE(shows("o, a"));
    writeFile("go", "");
    ASSERT_TRUE(shows(">> "));
    type(" + 1)\r");
    EXPECT_TRUE(shows("<x 12>"));
}

TEST_F(Terminal, KeysThatComeTooLateForACommandActAsAtThePrompt) {
    run("s = system('mkfifo go');");
    const std::string command = "s = system('echo $((6 * 7)); read x <go');";
    type("while true, " + command + " end\n");
    ASSERT_TRUE(shows("42"));
    typeTooLate("\003");
    ASSERT_TRUE(shows(">> "));

    type(command + " [s, o] = system('printf x');\n");
    ASSERT_TRUE(shows("42"));
    typeTooLate("fprintf('<%s>', o(end))\r");
    EXPECT_TRUE(shows("<x>"));
}

TEST_F(Terminal, AnErrorLeavesTheModesAsTheyWere) {
    type("mkdir gone; cd gone; rmdir .; system true\n");
    ASSERT_TRUE(shows("NoCurrentFolder"));
    EXPECT_TRUE(editsLines());
}

TEST_F(Terminal, AnErrorAtThePromptDoesNotMakeTheProgramFail) {
    type("error('typed')\n");
    ASSERT_TRUE(shows("typed"));
    type("quit\n");
    EXPECT_EQ(awaitExit(), 0);
}

// Whether the statements are typed is a question about standard input alone.
class InputFromAFile : public Terminal {
protected:
    InputFromAFile()
        : Terminal(Redirection{STDIN_FILENO, "input.k", "error('read')\ndisp(6 * 7)\n"}) {}
};

TEST_F(InputFromAFile, AnErrorMakesTheProgramFailAlsoWithOutputOnATerminal) {
    ASSERT_TRUE(shows("read"));
    ASSERT_TRUE(shows("42"));
    EXPECT_EQ(awaitExit(), 1);
}

class OutputToAFile : public Terminal {
protected:
    OutputToAFile() : Terminal(Redirection{STDOUT_FILENO, "output.txt"}) {}
};

TEST_F(OutputToAFile, AnErrorTypedDoesNotMakeTheProgramFail) {
    type("error('typed')\n");
    ASSERT_TRUE(shows("typed"));
    type("disp(6 * 7); quit\n");
    EXPECT_EQ(awaitExit(), 0);
    // The prompts are shown to whoever types.
    EXPECT_EQ(readFile("output.txt"), ">> >> 42\n");
}

TEST_F(Terminal, ABackgroundJobOutlivesKorvex) {
    run("s = system('mkfifo go done');");
    type("!(read x <go; printf alive >done) &\nquit\n");
    awaitExit();
    expectCases({{"[s, o] = system('timeout 30 sh -c \"echo >go; cat done\"'); o", "'alive'"}});
}

TEST_F(Terminal, RecyclingAsksNoQuestion) {
    // This mv asks whenever there is somebody to answer.
    writeFile("bin/mv", "#!/bin/sh\nread answer\nexit 0\n");
    writeFile("a", "a");
    permissions(folder() / "bin/mv", std::filesystem::perms::owner_all);
    type("setenv('PATH', [cd '/bin']); recycle('on'); delete a; fprintf('<done>')\n");
    EXPECT_TRUE(shows("<done>"));
}

/// korvex at a terminal, reading statements that come from a pipe.
class PipedTerminal : public Terminal {
protected:
    PipedTerminal() : Terminal(std::nullopt, true) {}

    /// Ctrl-C, typed once korvex shows `shown`, ends it with the message on a line of its own.
    void expectControlCEnds(std::string_view statements, std::string_view shown) {
        feed(statements);
        ASSERT_TRUE(shows(shown));
        type("\003");
        ASSERT_TRUE(shows("^C\r\nOperation terminated by user.\r\n"));
        endInput();
        EXPECT_EQ(awaitExit(), 130);
    }
};

TEST_F(PipedTerminal, ControlCEndsTheStatementsThatFollow) {
    expectControlCEnds("fprintf('looping\\n'); while true, end\nfprintf('after')\n", "looping\r\n");
}

TEST_F(PipedTerminal, ControlCEndsTheWaitForStatements) {
    expectControlCEnds("fprintf('waiting\\n')\n", "waiting\r\n");
}

// The command window itself, as a person at the prompt sees it.

TEST_F(Terminal, MessagesBeginOnALineOfTheirOwn) {
    ASSERT_TRUE(shows(">> "));
    type("fprintf('1 2 3'); error('boom')\n");
    ASSERT_TRUE(shows("error('boom')\r\n1 2 3\r\nError: boom\r\n>> "));
    type("fprintf('a'); warning('careful'); disp(1)\n");
    ASSERT_TRUE(shows("disp(1)\r\na\r\nWarning: careful\r\n1\r\n>> "));
    type("error('right after the prompt')\n");
    ASSERT_TRUE(shows("prompt')\r\nError: right after the prompt\r\n>> "));
    type("fprintf('looping\\n'); while true, end\n");
    ASSERT_TRUE(shows("looping\r\n"));
    type("\003");
    EXPECT_TRUE(shows("^C\r\nOperation terminated by user.\r\n>> "));
}

TEST_F(Terminal, ADoubleQuoteIsASyntaxErrorAtOnce) {
    ASSERT_TRUE(shows(">> "));
    type("for i = 1:2, fprintf(\"%d \", i); end\n");
    EXPECT_TRUE(
        shows("column 22: Expected a value, but found '\"'.\r\n  [KORVEX:syntaxError]\r\n>> "));
    type("x = ['a' \"b\n");
    EXPECT_TRUE(shows("found '\"'.\r\n  [KORVEX:syntaxError]\r\n>> "));
}

TEST_F(Terminal, HelpIsPrintedAndLinksShowTheirText) {
    writeFile("kelvin.k",
              "function k = kelvin(c)\n% KELVIN  Convert degrees Celsius to kelvin.\n"
              "%   k = kelvin(c)\nk = c + 273.15;\n");
    writeFile("celsius2f.k",
              "function f = celsius2f(c)\n% CELSIUS2F  Convert degrees Celsius to Fahrenheit.\n"
              "f = c * 9 / 5 + 32;\n");
    ASSERT_TRUE(shows(">> "));
    type("help kelvin\n");
    ASSERT_TRUE(
        shows("kelvin\r\n  KELVIN  Convert degrees Celsius to kelvin.\r\n"
              "    k = kelvin(c)\r\n>> "));
    type("lookfor CELSIUS\n");
    ASSERT_TRUE(shows("CELSIUS\r\ncelsius2f" + std::string(21, ' ') +
                      " - Convert degrees Celsius to Fahrenheit.\r\nkelvin" + std::string(24, ' ') +
                      " - Convert degrees Celsius to kelvin.\r\n>> "));
    type("help strtrim\n");
    ASSERT_TRUE(
        shows("strtrim\r\n  strtrim - Remove white space from both ends of text\r\n\r\n"
              "  strtrim(text): also in cells.\r\n>> "));
    type("lookfor 'BOTH ENDS'\n");
    ASSERT_TRUE(shows("ENDS'\r\nstrtrim" + std::string(23, ' ') +
                      " - Remove white space from both ends of text\r\n>> "));
    type("help nosuchthing\n");
    ASSERT_TRUE(shows("nosuchthing\r\nnosuchthing not found.\r\n>> "));
    type("error('<a href=\"korvex:help kelvin\">kelvin</a> failed')\n");
    ASSERT_TRUE(shows("failed')\r\nError: kelvin failed\r\n>> "));
    type("feature('hotlinks', 1); fprintf('<a href=\"korvex:help kelvin\">kelvin</a>\\n')\n");
    EXPECT_TRUE(shows(")\r\n<a href=\"korvex:help kelvin\">kelvin</a>\r\n>> "));
}

}  // namespace
}  // namespace korvex::test
