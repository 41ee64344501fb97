// The life of korvex_helper: its loss, its absence, and what it does with a broken request.
#include <poll.h>
#include <sys/syscall.h>

#include <csignal>

#include <gmock/gmock.h>

#include "korvex/descriptor.h"
#include "korvex/helper_protocol.h"

#include "support/k_test.h"

namespace korvex::test {
namespace {

namespace fs = std::filesystem;
using Helper = KTest;
using testing::HasSubstr;

bool endsSoon(pid_t process) {
    const FileDescriptor handle(static_cast<int>(syscall(SYS_pidfd_open, process, 0)));
    pollfd ended{.fd = handle.get(), .events = POLLIN};
    return handle ? poll(&ended, 1, 30'000) == 1 : errno == ESRCH;
}

std::string message(HelperMessageKind kind, const std::string& text) {
    const std::uint64_t length = text.size() + 1;
    return std::string(bytesOf(kind)).append(bytesOf(length)).append(text) + '\0';
}

TEST_F(Helper, OneThatWasKilledIsReplacedUnnoticed) {
    const pid_t helper = std::stoi(textOf("[s, o] = system('echo $PPID'); o"));
    ASSERT_EQ(kill(helper, SIGKILL), 0);
    ASSERT_TRUE(endsSoon(helper));
    expectCases({{"setenv('KORVEX_X', 'x'); [s, o] = system('printf $KORVEX_X'); o", "'x'"}});
}

TEST_F(Helper, EndsWithItsHost) {
    EXPECT_TRUE(endsSoon(std::stoi(runKorvex({"-e", "!echo $PPID"}).output)));
}

TEST_F(Helper, AnInstallationWithoutItSaysSo) {
    fs::create_directory("bin");
    fs::copy(programFolder() / "korvex", "bin");
    fs::copy(programFolder() / "../lib", "lib");
    EXPECT_THAT(textOf("[s, o] = system('bin/korvex -e \"fprintf alive; system true\"'); o"),
                AllOf(HasSubstr("unable to run the korvex_helper executable"), HasSubstr("alive"),
                      HasSubstr("KORVEX:bang:UnableToReopenPtyDevice")));
}

TEST_F(Helper, RunsACommandOnlyWholeAndInTheFolderSentForIt) {
    using enum HelperMessageKind;
    const std::string here = message(Folder, folder());
    const std::string append = message(Command, "printf x >>'" + folder().string() + "/ran'");
    writeFile("messages", here + append + append + message(Folder, folder() / "gone") + append +
                              here + append.substr(0, append.size() - 1));

    run("helper = " + literal((programFolder() / "korvex_helper").string()) + ";");
    expectCases({{"system(['\"' helper '\" /dev/null no <messages >statuses'])", "0"}});
    EXPECT_EQ(readFile("ran"), "x");
    constexpr std::int32_t statuses[] = {0, 126 << 8, 126 << 8};
    EXPECT_EQ(readFile("statuses"), bytesOf(statuses));
}

}  // namespace
}  // namespace korvex::test
