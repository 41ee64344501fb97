// `!`, system and unix: statuses, output, and what a command sees of the process.
#include <fcntl.h>
#include <signal.h>

#include <gmock/gmock.h>

#include "korvex/descriptor.h"

#include "support/k_test.h"
#include "ut/hooks.h"

namespace korvex::test {
namespace {

using System = KTest;
using testing::HasSubstr;

TEST_F(System, ChecksItsArguments) {
    expectCases({
        {"system()", raises("KORVEX:minrhs")},
        {"system('true', '-echo', 1)", raises("KORVEX:maxrhs")},
        {"[a, b, c] = system('true')", raises("KORVEX:maxlhs")},
        {"system(1)", raises("KORVEX:stringExpected")},
        {"system('true', 1)", raises("KORVEX:stringExpected")},
        {"system('true', '-ECHO%s')", raises("KORVEX:system:UnrecognizedOption", ": -ECHO%s")},
    });
}

TEST_F(System, PrintsOrCollectsTheOutput) {
    expectCases({
        {"s = system('echo a; echo b >&2; exit 3');", prints("a\nb\n")},
        {"s", "3"},
        {"[s, o] = unix('echo %s');", prints("")},
        {"{s, o}", "{0, ['%s' char(10)]}"},
        {"[s, o] = system('printf x', '-echo');", prints("x")},
        {"o", "'x'"},
        {"[s, o] = system(''); {s, o}", "{0, ''}"},
        {R"([s, o] = system('printf "a\0b\r\n"'); double(o))", "[97 0 98 13 10]"},
        {"[s, o] = system('seq 100000'); {numel(o), o(end-6:end-1)}", "{588895, '100000'}"},
        {"[s, o] = system('yes é | head -n 9000'); numel(o)", "18000"},
        {"!echo a  b", prints("a b\n")},
    });
}

TEST_F(System, TellsHowACommandEnded) {
    expectCases({
        {"s = system('exit 127');", prints("")},
        {"s", "127"},
        {"s = system('exit 128');", prints("")},
        {"s = system('exit 130');", prints("exit 130: Interrupt\n")},
        {"s = system('exit 144');", prints("exit 144: Signal 16\n")},
        {"s = system('kill -KILL $$');", prints("kill -KILL $$: Killed\n")},
        {"s", "137"},
        {"system('kill -INT $$')", "130"},
        {"system('kill -PIPE $$')", "141"},
        {"!exit 1", raises("KORVEX:bang:SignalReceived", "exit 1: Error 1")},
        {"!exit 126", raises("KORVEX:bang:SignalReceived", "exit 126: Permission denied")},
        {"!exit 127", raises("KORVEX:bang:SignalReceived", "exit 127: File not found")},
        {"!kill $$", raises("KORVEX:bang:SignalReceived", "kill $$: Terminated")},
        {"feature('EnableBangErrors', 0);\n!exit 1", prints("")},
        {"feature('EnableBangErrors', 1);", prints("")},
    });
}

TEST_F(System, ABackgroundCommandPrintsNothingNowOrLater) {
    expectCases({
        {"system('mkfifo go done')", "0"},
        {"[s, o] = system('echo now; (read x <go; echo late; echo >done) & '); {s, o}", "{0, ''}"},
        {"[s, o] = system('echo >go; read x <done; printf mine'); o", "'mine'"},
    });
}

TEST_F(System, FollowsTheFolderAndTheEnvironment) {
    writeFile("a b/mark", "here");
    expectCases({
        {"cd('a b'); [s, o] = system('cat mark'); o", "'here'"},
        {"setenv('KORVEX_X', 'one'); [s, o] = system('printf $KORVEX_X'); o", "'one'"},
        {"setenv('KORVEX_X', 'two'); [s, o] = system('printf $KORVEX_X'); o", "'two'"},
        {"[s, o] = system('printf $KORVEX_X'); o", "'two'"},
    });
}

TEST_F(System, RunsNothingWithoutACurrentFolder) {
    run("mkdir gone; cd gone; s = system('true');");
    std::filesystem::remove(folder() / "gone");
    const auto mark = folder() / "ran";
    expectCases({{"system(" + literal("touch '" + mark.string() + "'") + ")",
                  raises("KORVEX:bang:NoCurrentFolder")}});
    EXPECT_FALSE(exists(mark));
}

TEST_F(System, SeesFunctionsThatACommandWrote) {
    writeFile("f.k", "function y = f()\ny = 1;\n");
    expectCases({{"a = f(); s = system('sed -i s/1/22/ f.k'); [a, f()]", "[1 22]"}});
}

TEST_F(System, ReplacesAHelperThatDiesDuringACommand) {
    expectCases({
        {"system('kill -KILL $PPID')", "-1"},
        {"[s, o] = system('printf again'); {s, o}", "{0, 'again'}"},
    });
}

TEST_F(System, CommandsInheritNoOpenFiles) {
    const FileDescriptor inheritable(fcntl(STDERR_FILENO, F_DUPFD, 40));
    run("s = system('kill -KILL $PPID');");  // So that a helper starts while it is open.
    EXPECT_EQ(textOf("[s, o] = system('ls -1 /proc/$$/fd; true'); o"), "0\n1\n2\n");
    EXPECT_THAT(textOf("[s, o] = system('ls /proc/$PPID/fd'); o"), Not(HasSubstr("40")));
}

TEST_F(System, AnEndlessOutputThatExhaustsMemoryDoesNotReachTheNextCommand) {
    run("command = 'yes';");
    ut::failAllocation(8);
    EXPECT_THAT([&] { run("[s, o] = system(command);"); },
                testing::ThrowsMessage<std::exception>(HasSubstr("memory")));
    expectCases({{"[s, o] = system('printf next; exit 4'); {s, o}", "{4, 'next'}"}});
}

TEST_F(System, LeavesSigpipeAsItWasAfterAnError) {
    run("command = 'yes';");
    const auto original = signal(SIGPIPE, SIG_DFL);
    ut::failAllocation(8);
    EXPECT_ANY_THROW(run("[s, o] = system(command);"));
    EXPECT_EQ(signal(SIGPIPE, original), SIG_DFL);
}

TEST_F(System, WithoutATerminalNoCommandWaitsForInput) {
    const auto result = runKorvex({}, "!cat\ns = system('cat <&1 2>/dev/null');\n!echo end\n");
    EXPECT_EQ(result.output, "end\n");
}

TEST_F(System, TracesCommandsToTheDebugFile) {
    run("setenv('BANG_DEBUG_FILE', 'trace');");
    expectCases({
        {"!!", printsPart("Type `!!' again to disable.\nUNIX98_PTYS pty_mfd=")},
        {"!true", prints("")},
        {"[s, o] = system('!');", prints("BANG: debugging disabled.\n")},
        {"{s, o}", "{0, ''}"},
    });
    EXPECT_THAT(readFile("trace"), AllOf(HasSubstr("BANG: command `true'\nBANG: poll[1]"),
                                         HasSubstr("BANG: Agent reports child status of 0\n")));
}

}  // namespace
}  // namespace korvex::test
