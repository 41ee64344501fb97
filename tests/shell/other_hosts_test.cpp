// The library in hosts unlike ours: one with a desktop, and ones with other memory managers. The
// definitions of host calls in this program take the place of the host's own.
#include <gmock/gmock.h>

#include "korvex/diagnostics.h"
#include "korvex/services.h"
#include "korvex/terminal.h"

#include "support/k_test.h"

namespace {

struct {
    std::string_view memoryManager = "system";
    bool desktop = false;
    std::vector<bool> passThrough;
    std::string commandText;
    std::string binFolder;  ///< The host's own when empty.
} host;

}  // namespace

utMemMgrConfig utGetMemMgrConfig() noexcept {
    return {.name = host.memoryManager};
}

std::string svGetBinArchDir() {
    return host.binFolder.empty() ? svKorvexRoot() + "/bin" : host.binFolder;
}

bool svJavaUseDesktop() noexcept {
    return host.desktop;
}

void svWriterThreadPassThrough(bool on) noexcept {
    host.passThrough.push_back(on);
}

void svWriterThreadAddCommandText(std::string_view text) {
    host.commandText += text;
}

namespace korvex::test {
namespace {

class OtherHosts : public KTest {
protected:
    ~OtherHosts() override { host = {}; }

    /// The helper learns of the desktop only when it starts.
    void endHelper() { run("s = system('kill -KILL $PPID');"); }
};

TEST_F(OtherHosts, TheDesktopTypesToACommandAndGetsBackWhatItLeft) {
    endHelper();
    host.desktop = true;
    for (const char key : std::string_view("one\ntwo\nthr")) ioAddTypeAheadChar(key);
    expectCases({{"system('read x; echo $x >got')", "0"}});
    EXPECT_EQ(readFile("got"), "one\n");
    EXPECT_EQ(host.commandText, "two\nthr");
    EXPECT_THAT(host.passThrough, testing::ElementsAre(true, false));
    endHelper();
}

TEST_F(OtherHosts, AHelperThatCannotBeStartedIsReported) {
    endHelper();
    host.binFolder = folder();
    EXPECT_THAT(errorOutputOf("try, system true; catch, end"),
                testing::HasSubstr("\nKORVEX was unable to run the korvex_helper executable, which "
                                   "the ! and\nunix() commands require.  You may have an "
                                   "incomplete installation or\npermission problems with " +
                                   (folder() / "korvex_helper").string() + "\n"));
    expectCases({{"e = lasterror(); e.identifier", "'KORVEX:bang:UnableToReopenPtyDevice'"}});

    host.binFolder = "/" + std::string(5000, 'x');
    expectCases({{"system true", raises("KORVEX:internalError", "posix_spawn [36]")}});
    host.binFolder.clear();
    expectCases({{"system true", "0"}});
}

TEST_F(OtherHosts, OnlyTheCacheManagerCannotBeMeasured) {
    for (const char* manager : {"debug", "pooled"}) {
        host.memoryManager = manager;
        expectCases({{"feature('mtic'); x = ones(99); m = feature('mtoc'); m.Peak > 0", "true"}});
    }
    run("feature('mtic');");
    host.memoryManager = "cache";
    expectCases({
        {"feature('mtic')", raises("KORVEX:memtictoc:unsupported", "mtic is not")},
        {"feature('mtoc')", raises("KORVEX:memtictoc:unsupported", "mtoc is not")},
    });
    host.memoryManager = "system";
    expectCases({{"x = ones(99); m = feature('mtoc'); m.NumAllocs", "uint64(0)"}});
}

}  // namespace
}  // namespace korvex::test
