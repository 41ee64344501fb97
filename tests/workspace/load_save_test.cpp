// The arguments of load and save: names, options, requests, sources and destinations.

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>

#include <gmock/gmock.h>

#include "korvex/descriptor.h"
#include "korvex/wkd.h"

#include "interpreter/events.h"
#include "interpreter/saved_objects.h"
#include "io/replacement_hook.h"
#include "support/harness.h"
#include "support/k_test.h"
#include "wkd/hooks.h"

namespace korvex::test {
namespace {

namespace fs = std::filesystem;

/// Runs an action whenever save stores a function handle, so that a test can act in the middle of
/// a save: between the variables before the handle and those after it.
class DuringSave {
public:
    // The member original_ is initialised before this body runs, so it holds the hooks from before
    // the replacement. The load hook stays as it was.
    explicit DuringSave(std::function<void()> action) {
        action_ = std::move(action);
        wkd::setObjectHooks({.save = &DuringSave::save, .load = original_.load});
    }
    DuringSave(const DuringSave&) = delete;
    // Puts back the hooks that were found, so later saves don't run the action.
    ~DuringSave() { wkd::setObjectHooks(original_); }

private:
    // The action runs first and the handle is stored afterwards, so a save that the action doesn't
    // disturb still completes.
    static ArrayPtr save(const kaArray* value) {
        action_();
        return interpreter::inRunSaveObjFunction(value);
    }

    // Static because the hook is a plain function that carries no state. Only one object may
    // therefore be alive at a time: a second one would replace the action of the first for good.
    static inline std::function<void()> action_;
    const wkd::ObjectHooks original_ = wkd::objectHooks();
};

/// The hidden files that saves have left in the test's folder.
std::vector<std::string> hiddenFiles() {
    // Looks in the current folder of the process. The order of a directory iterator is
    // unspecified, hence the sorting; the entries . and .. are not among what it gives.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with('.')) names.push_back(name);
    }
    std::ranges::sort(names);
    return names;
}

/// What `action` returns, run in a child process, so that the limits, mounts or user that
/// `prepare` gives it end with it; nothing where `prepare` could not give them.
std::optional<std::string> inChild(const std::function<bool()>& prepare,
                                   const std::function<std::string()>& action) {
    // Has to differ from 0 and 1, the other statuses with which the child ends by itself.
    constexpr int refused = 77;
    std::array<int, 2> ends{};
    // A missing pipe gives a text, not nothing, so the caller's comparison fails instead of
    // skipping the test.
    if (pipe(ends.data()) != 0) return "no pipe";
    // The child gets a copy of the whole session. What it does to variables, limits and hooks is
    // lost with it, but what it does to files of the test's folder stays, unless they lie on a
    // mount of its own.
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        if (!prepare()) std::_Exit(refused);
        std::string result;
        // An exception that left this function in the child would carry on in the test runner
        // there, as a second copy of the parent. It is turned into the report instead.
        try {
            result = action();
        } catch (const std::exception& e) {
            result = std::string("threw ") + e.what();
        } catch (...) {
            result = "threw";
        }
        // Ends the child without destructors, exit handlers or flushing of buffers copied from the
        // parent, so the clean-up of the test runs once, in the parent.
        std::_Exit(writeAll(ends[1], result) ? 0 : 1);
    }
    // While the parent holds a writing end, read below would wait forever instead of returning 0
    // at the end of the report.
    close(ends[1]);
    std::string result;
    std::array<char, 256> buffer{};
    // Reading comes before waiting: a child with a report larger than the pipe's buffer would
    // block in its write, and the parent in waitpid.
    for (ssize_t count = 0; (count = read(ends[0], buffer.data(), buffer.size())) > 0;) {
        result.append(buffer.data(), static_cast<std::size_t>(count));
    }
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == refused) return std::nullopt;
    // Death by a signal becomes a text too, which the callers' comparisons then show as the
    // failure.
    return WIFEXITED(status) ? result : "killed by signal " + std::to_string(WTERMSIG(status));
}

/// A mount namespace of the process's own, where what it mounts is seen by no one else.
bool ownMountNamespace() {
    // The new namespace may still pass mounts on to the one it was copied from. Making the whole
    // tree private stops that, so it must happen before the first mount. Without the privilege
    // unshare fails, and the caller gets false.
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Serves both as the user and as the group in these tests.
constexpr uid_t nobody = 65534;

/// The process becomes an ordinary user, as `setpriv --reuid --regid --clear-groups` makes it.
bool ordinaryUser() {
    // The order matters: once the user is given up, the process may no longer change its groups.
    // Setting the real, effective and saved numbers leaves no way back to root, so this is for a
    // child process.
    return geteuid() == 0 && setgroups(0, nullptr) == 0 && setresgid(nobody, nobody, nobody) == 0 &&
           setresuid(nobody, nobody, nobody) == 0;
}

// Adds a probe of the written format to the common fixture. The tests work with real files in the
// test's folder and often use what earlier rows or runs left there.
class LoadSave : public KTest {
protected:
    /// The kind of the file, and a "z" if it is much smaller than the zeros that it holds.
    std::string formatOf(const std::string& saveCommand) {
        // The matrix takes 80,000 bytes as plain doubles, so a file below 1000 bytes must be
        // compressed. For example, "2z" is a compressed file of kind 2. The command has to write
        // f.wkd, as that is the file examined.
        run("x = zeros(100); " + saveCommand);
        const int kind = static_cast<int>(wkdGetFileType(*wkdOpen("f.wkd", "r")));
        return std::to_string(kind) + (readFile("f.wkd").size() < 1000 ? "z" : "");
    }
};

TEST_F(LoadSave, RefusesBadArguments) {
    // The text in long has 4353 characters. The name with ~/ in front has 4352 as written and must
    // be refused as well.
    run("s.a = 1; n = 2; two = struct('a', {1, 2}); long = char(97 * ones(1, 4353));");
    expectCases({
        {"[a, b] = load('f')", raises("KORVEX:maxlhs")},
        {"a = save('f')", raises("KORVEX:maxlhs")},
        {"load(1)", raises("KORVEX:stringExpected")},
        {"save('f', 1)", raises("KORVEX:stringExpected")},
        {"load f -append", raises("KORVEX:invalidOption")},
        {"save('/name')", raises("KORVEX:invalidOption")},
        {"load('')", raises("KORVEX:load:emptyFileName")},
        {"load none", raises("KORVEX:load:couldNotReadFile", "read file none: No such file")},
        {"load", raises("KORVEX:load:couldNotReadFile", "korvex.wkd")},
        {"save no/f", raises("KORVEX:save:couldNotWriteFile", "write file no/f: No such")},
        {"save f -append", raises("KORVEX:save:couldNotWriteFile")},
        {"load(long)", raises("KORVEX:fileNameTooLong")},
        {"save(long)", raises("KORVEX:fileNameTooLong")},
        {"save(['~/', long(1:4350)])", raises("KORVEX:fileNameTooLong")},
        {"save f -v6 -v6 -V7.3",
         raises("KORVEX:save:VersionsAreExclusive",
                "-V6 option may not be used in combination with the -V7.3")},
        {"save f -struct", raises("KORVEX:save:missingStructArg", "-STRUCT")},
        {"save f -struct n", raises("KORVEX:save:structArgNotScalarStruct")},
        {"save f -struct two", raises("KORVEX:save:structArgNotScalarStruct")},
        {"save f -fromstruct s", raises("KORVEX:save:missingStructArg", "-FROMSTRUCT")},
        {"save('f', '-struct', 's', '-fromstruct', s)",
         raises("KORVEX:save:StructSourcesAreExclusive")},
        {"save f n q", raises("KORVEX:save:varNotFound", "'q'")},
        {"save f 1q", raises("KORVEX:save:invalidVarName")},
        {"save f q*", raises("KORVEX:save:patternNotMatched")},
        {"save f -regexp q", raises("KORVEX:save:patternNotMatched")},
        {"save f -struct s b", raises("KORVEX:save:fieldNotFoundInStruct", "'s' does not")},
        {"save('f', '-fromstruct', s, 'b')",
         raises("KORVEX:save:fieldNotFoundInStruct", "'Unnamed Struct'")},
        {"save f -struct s 1b", raises("KORVEX:save:illeagalStructureField")},
        {"save f -struct s b*", raises("KORVEX:save:patternNotMatchedInStruct")},
    });
    // None of the refusals may leave a file, not even where part of the request was valid, as with
    // n in "save f n q", or where the file to append to is missing.
    EXPECT_TRUE(std::filesystem::is_empty(folder()));
}

TEST_F(LoadSave, FindsTheFileAndItsFormat) {
    writeFile("both", "7");
    // A private folder is visible to the functions of the folder above it, so reader finds own.txt
    // while the same load from the command line doesn't.
    writeFile("lib/private/own.txt", "8");
    writeFile("lib/reader.k", "function x = reader()\nx = load('own.txt');\n");
    // The option /WKD keeps the name bare without an extension. Loading it without -wkd then reads
    // it as text and fails on its columns.
    run("a = 1; save both a; save only a; save('bare', 'a', '/WKD'); save lib/far a; addpath lib");
    const std::string saved = "struct('a', 1)";
    // The rows build on each other: the save without arguments writes korvex.wkd, the load after
    // clear reads it, and the last row looks at the restored a. Of -ascii and -wkd in one call,
    // the later one counts.
    expectCases({
        {"load('both')", "7"},
        {"load('both.')", "7"},
        {"load('both.wkd')", saved},
        {"load('only')", saved},
        {"load('only.')", saved},
        {"load('far')", saved},
        {"load('-wkd', 'bare')", saved},
        {"load('bare')", raises("KORVEX:load:numColumnsNotSame")},
        {"load('both', '-ascii', '-wkd')", raises("KORVEX:load:notBinaryFile")},
        {"reader()", "8"},
        {"load('own.txt')", raises("KORVEX:load:couldNotReadFile")},
        {"save", prints("\nSaving to: " + (folder() / "korvex.wkd").string() + "\n\n")},
        {"clear; load", prints("\nLoading from: korvex.wkd\n\n")},
        {"a", "1"},
    });
}

TEST_F(LoadSave, SelectsVariables) {
    run("ab = 1; ac = 2; b = 3; s.z = 4; s.y = 5;");
    // Variables come out once and in sorted order, however often and in whatever order the
    // arguments match them. The name after -regexp is the file for load, while save takes all that
    // follows as patterns until another option, so "-v6 g" names the file g. In t(1) the field a
    // is empty, because assigning t(2).a created it.
    expectCases({
        {"save f b a* ab; load('f')", "struct('ab', 1, 'ac', 2, 'b', 3)"},
        {"load('f', 'b', '*b')", "struct('ab', 1, 'b', 3)"},
        {"load('-regexp', 'f', '^a[^b]')", "struct('ac', 2)"},
        {"load('f', 'q', 'b')", warns("KORVEX:load:variableNotFound", "struct('b', 3)")},
        {"load('f', 'q*')", warns("KORVEX:load:variablePatternNotFound", "struct()")},
        {"save -regexp c$ ^b; load('korvex')", "struct('ac', 2, 'b', 3)"},
        {"save -regexp c$ -v6 g; load('g')", "struct('ac', 2)"},
        {"save f -struct s; load('f')", "s"},
        {"save('f', '-fromstruct', s, '', 'y'); load('f')", "struct('y', 5)"},
        {"t(2).a = 1; t(1).b = 2; save('f', '-fromstruct', t(1)); load('f')",
         "struct('a', [], 'b', 2)"},
        {"save('f', '-fromstruct', struct('if', 1)); load('f')",
         warns("KORVEX:load:loadingKeywordVariable", "struct('if_', 1)")},
        {"clear; save f; load('f')", "struct()"},
    });
}

TEST_F(LoadSave, KeepsGlobalsGlobal) {
    // Loading into a struct makes nothing global. Loading into the workspace does, even where a
    // local g with the value 5 is in the way: it becomes global with the value 1 from the file.
    expectCases({
        {"global g; g = 1; n = 2; save f; clear global; clear; s = load('f'); who('global')", "{}"},
        {"load f; {who('global'), g, n}", "{{'g'}, 1, 2}"},
        {"clear global; clear; g = 5; load f; {who('global'), g}", "{{'g'}, 1}"},
    });
}

TEST_F(LoadSave, TellsAnObserverOfEachVariable) {
    std::vector<std::string> events;
    run("a = 1; b = 2; save f; clear a");
    // Set after the first run, so the assignments and the clear there leave no events.
    interpreter::setWorkspaceObserver([&](WorkspaceEvent event, std::string_view name) {
        events.push_back((event == WorkspaceEvent::Added ? "added " : "changed ") +
                         std::string(name));
    });
    run("s = load('f'); load f");
    // The observer refers to the local events, so it has to go before this test returns.
    interpreter::setWorkspaceObserver(nullptr);
    // Loading into s tells of nothing. In the plain load a is added, since it was cleared before,
    // and b is changed, since it was still there.
    EXPECT_THAT(events, testing::ElementsAre("added a", "changed b"));
}

// Each row gives the lines of a preference file and the format that a save without a version
// option must then have.
TEST_F(LoadSave, TakesTheVersionFromOptionsThenPreferences) {
    // The row with Sv4 still expects kind 2: that version comes from the option alone. Version 7.3
    // stays compressed although the second line of its row says false, and a true for compression
    // outweighs the false for Unicode.
    const std::vector<std::pair<const char*, const char*>> preferences{
        {"", "2z"},
        {"WkdfileSaveFormat=Sv7.3\nSaveWkdfileCompressed=Bfalse", "3z"},
        {"WkdfileSaveFormat=Sv4\nSaveWkdfileCompressed=Bfalse", "2z"},
        {"SaveWkdfileCompressed=Btrue\nSaveWkdfileAsUnicode=Bfalse", "2z"},
        {"SaveWkdfileAsUnicode=Bfalse", "2"},
        {"WkdfileSaveFormat=Sv6", "2"},
    };
    // The session finds the preference file through this variable. The loop rewrites the file, so
    // each save has to read it afresh.
    run("setenv('KORVEX_PREFERENCES', " + literal((folder() / "preferences").string()) + ")");
    for (const auto& [lines, format] : preferences) {
        writeFile("preferences", lines);
        EXPECT_EQ(formatOf("save f x"), format) << lines;
    }
    // The file still says Sv6 here, which gave "2" in the last row, so these two results show that
    // an option wins over it.
    EXPECT_EQ(formatOf("save f x -v4"), "1");
    EXPECT_EQ(formatOf("save f x -v7"), "2z");
}

// What doesn't fit is left out with a warning while the rest is saved. When appending, the version
// of the existing file decides, not the option: tall goes into a 7.3 file despite -v6, but not
// into the older kind despite -v7.3.
TEST_F(LoadSave, SkipsWhatAVersionCannotHold) {
    // Nineteen characters is the longest name that version 4 takes, so the name with one more n is
    // dropped. The 3e9 rows of tall exceed 2147483647, the largest signed 32-bit number.
    const std::string nineteen(19, 'n');
    run("a = 1; c = {}; tall = sparse(3e9, 1); " + nineteen + " = 1; " + nineteen + "n = 1;");
    expectCases({
        {"save f a c -v4; who('-file', 'f')",
         warns("KORVEX:save:illegalClassForV4WKDFile", "{'a'}")},
        {"save f c -append", warns("KORVEX:save:illegalClassForV4WKDFile")},
        {"save f n* -v4; who('-file', 'f')",
         warns("KORVEX:save:nameTooLongForV4WKDFile", "{'" + nineteen + "'}")},
        {"save f a tall; who('-file', 'f')", warns("KORVEX:save:sizeTooBigForWKDFile", "{'a'}")},
        {"save f tall -append -v7.3", warns("KORVEX:save:sizeTooBigForWKDFile")},
        {"save f a -v7.3; save f tall -append -v6; s = load('f'); size(s.tall)", "[3e9 1]"},
    });
}

// An appended variable replaces the earlier one of its name and moves to the end: a comes after b
// in the loaded struct. The list of who is sorted and doesn't show this.
TEST_F(LoadSave, AppendsAndSupersedes) {
    writeFile("text.wkd", "1 2 3");
    expectCases({
        {"a = 1; b = 2; save f; a = 'new'; c = 3; save f a c -append; load('f')",
         "struct('b', 2, 'a', 'new', 'c', 3)"},
        {"who('-file', 'f')", "{'a'; 'b'; 'c'}"},
        {"save text -append", raises("KORVEX:save:unableToWriteToWkdFile")},
    });
    // The refusal comes before anything is written to the text file.
    EXPECT_EQ(readFile("text.wkd"), "1 2 3");

    // Kept open until the test ends, so the append below meets a file that is already open for
    // updating.
    const wkdHandle otherAppender = wkdOpen("f.wkd", "u");
    expectCases({{"save f a -append", raises("KORVEX:save:cannotAppend")}});
}

TEST_F(LoadSave, AFailedOrKilledAppendKeepsTheEarlierVariables) {
    // In version 6 the million zeros take 8,000,000 bytes, far above the limit of 2,097,152 that
    // the append runs into.
    run("a = 1; save f a; a = zeros(1000);");
    const std::string before = readFile("f.wkd");
    // Runs in the child that EXPECT_EXIT forks, so the limits and the signal handling don't
    // outlive it. With the signal ignored, the write fails with an error; with the default
    // handling, the signal ends the process in the middle of the append.
    const auto appendBeyondLimit = [&](sighandler_t onLimit) {
        const rlimit noCore{0, 0}, size{1 << 21, 1 << 21};
        // A killed child would otherwise be able to leave a core file in the test's folder.
        setrlimit(RLIMIT_CORE, &noCore);
        setrlimit(RLIMIT_FSIZE, &size);
        std::signal(SIGXFSZ, onLimit);
        run("try, save f a -append -v6; catch, end; e = lasterror;");
        // Status 0 stands for the expected error, so a save that succeeds or fails otherwise gives
        // 1.
        std::_Exit(textOf("e.identifier") == "KORVEX:save:cantWriteFile" ? 0 : 1);
    };
    EXPECT_EXIT(appendBeyondLimit(SIG_IGN), testing::ExitedWithCode(0), "");
    // A failed append can still undo its work, so the file must match byte for byte.
    EXPECT_EQ(readFile("f.wkd"), before);

    EXPECT_EXIT(appendBeyondLimit(SIG_DFL), testing::KilledBySignal(SIGXFSZ), "");
    // A killed process can't undo anything, so here the contents count: a loads as before, and the
    // file still takes another append. Writing to /dev/full fails for lack of space; with no
    // variables to write, the failure shows only on closing.
    expectCases({
        {"load('f')", "struct('a', 1)"},
        {"b = 2; save f b -append; load('f')", "struct('a', 1, 'b', 2)"},
        {"save /dev/full -wkd", raises("KORVEX:save:cantWriteFile")},
        {"clear; save /dev/full -wkd", raises("KORVEX:save:errorClosingFile")},
    });
}

TEST_F(LoadSave, AFailedOrKilledSaveKeepsTheOldFile) {
    // The longest name that a folder takes leaves no room for a hidden one of its full length.
    const std::string longest = std::string(251, 'n') + ".wkd";
    // The name has 251 + 4 = 255 characters.
    run("a = 1; save f a; save t.txt a -ascii; save('" + longest + "', 'a'); a = zeros(1000);");
    // Read before the children run, to compare with what is on the disk at the end.
    const std::string wkd = readFile("f.wkd"), text = readFile("t.txt"), full = readFile(longest);
    // The session ignores the signal of the limit, which then fails the write; where the signal
    // ends the process, it leaves its hidden file.
    const auto saveBeyondLimit = [&](bool killed, const std::string& save) {
        // The limit of 1,048,576 bytes lets each of these saves begin but not finish: a holds a
        // million values.
        const rlimit noCore{0, 0}, size{1 << 20, 1 << 20};
        setrlimit(RLIMIT_CORE, &noCore);
        setrlimit(RLIMIT_FSIZE, &size);
        if (killed) std::signal(SIGXFSZ, SIG_DFL);
        run("try, " + save + "; catch, end; e = lasterror;");
        std::_Exit(textOf("e.identifier") == "KORVEX:save:cantWriteFile" ? 0 : 1);
    };
    for (const std::string& save :
         std::vector<std::string>{"save f a -v6", "save t.txt a -ascii -double",
                                  "save('" + longest + "', 'a', '-v6')"}) {
        // The error path must clear up after itself, so no hidden file may remain.
        EXPECT_EXIT(saveBeyondLimit(false, save), testing::ExitedWithCode(0), "") << save;
        EXPECT_THAT(hiddenFiles(), testing::IsEmpty()) << save;
        // A process that is killed can't remove its hidden file, so exactly one remains, and the
        // old file is untouched because the new contents were going elsewhere.
        EXPECT_EXIT(saveBeyondLimit(true, save), testing::KilledBySignal(SIGXFSZ), "") << save;
        EXPECT_EQ(hiddenFiles().size(), 1) << save;
        // Without this the next round would start with a hidden file, and its check for none would
        // fail.
        for (const std::string& name : hiddenFiles()) fs::remove(name);
    }
    EXPECT_EQ(readFile("f.wkd"), wkd);
    EXPECT_EQ(readFile("t.txt"), text);
    EXPECT_EQ(readFile(longest), full);

    // An interrupt is a failure too.
    const utInterruptMode mode(utInterruptMode::Enabled);
    // The request is set before the save starts. It has to be withdrawn after the exception, or it
    // would interrupt later code as well.
    utInterruptState::SetInterruptPending(true);
    EXPECT_THROW(run("save f a"), Vantrel::System::InterruptException);
    utInterruptState::SetInterruptPending(false);
    EXPECT_EQ(readFile("f.wkd"), wkd);
    EXPECT_THAT(hiddenFiles(), testing::IsEmpty());
}

/// What a save that fails in a child process for want of room, inodes, descriptors or file size
/// leaves: its error, whether the old files are as they were, and how many hidden files remain.
struct FailedSave {
    const char* scenario;
    const char* mountOptions;     ///< Of a small file system for the save's folder; none if empty.
    std::function<void()> limit;  ///< Run just before the save.
    std::string save;
    std::string identifier;
    std::string messagePart;
    const char* cannotRun = nullptr;  ///< Why the scenario can't be staged in this build.
};

#ifdef __SANITIZE_ADDRESS__
constexpr const char* sanitized = "the sanitizers need descriptors of their own to check memory";
#else
// Null means that the row can be staged.
constexpr const char* sanitized = nullptr;
#endif

TEST_F(LoadSave, AFullFolderOrALimitFailsTheSaveAndKeepsTheOldFile) {
    // Creates files called 0, 1, 2 and so on in the current folder until open fails. Each
    // descriptor is closed at once, so it is inodes that run out and not descriptors.
    const auto fillInodes = [] {
        for (int count = 0; FileDescriptor(
                 ::open(std::to_string(count).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
             ++count) {
        }
    };
    const auto limitDescriptors = [] {
        // Room for the folder and the file, but not for a hidden file beside it.
        rlim_t limit = 0;
        // Walks up from 0 and counts the numbers that aren't open. It stops one past the second:
        // with 0 to 5 in use, 6 and 7 are free and the limit becomes 8.
        for (int free = 0; free < 2; ++limit) free += fcntl(static_cast<int>(limit), F_GETFD) < 0;
        const rlimit descriptors{limit, limit};
        setrlimit(RLIMIT_NOFILE, &descriptors);
    };
    const auto limitSize = [] {
        const rlimit size{1 << 16, 1 << 16};
        setrlimit(RLIMIT_FSIZE, &size);
    };
    // The 20,000 doubles take 160,000 bytes in version 6, more than the 65,536 of both the small
    // file system and the size limit.
    const std::string big = "a = (1:20000) * 3.14159; ";
    const std::vector<FailedSave> scenarios{
        {"no inode left", "size=64k,nr_inodes=8", fillInodes, big + "save f a -v6",
         "KORVEX:save:couldNotWriteFile", "No space left on device"},
        {"no room left", "size=64k", {}, big + "save f a -v6", "KORVEX:save:cantWriteFile", ""},
        {"no room for appended text",
         "size=64k",
         {},
         big + "save t.txt a -ascii -append",
         "KORVEX:save:cantWriteFile",
         ""},
        {"no descriptor left", "", limitDescriptors, "save f a", "KORVEX:save:tooManyOpen",
         "too many files open", sanitized},
        {"text appended past the size limit", "", limitSize, big + "save t.txt a -ascii -append",
         "KORVEX:save:cantWriteFile", ""},
    };
    // Rows that can't be staged are collected and the others still run. GTEST_SKIP returns from
    // the test, so it waits until the loop is over.
    std::vector<std::string> skipped;
    for (std::size_t row = 0; row < scenarios.size(); ++row) {
        const FailedSave& failed = scenarios[row];
        if (failed.cannotRun) {
            skipped.push_back(std::string(failed.scenario) + ", as " + failed.cannotRun);
            continue;
        }
        // A folder for each row keeps one from seeing the files or the mount of another.
        const std::string folder = "row" + std::to_string(row);
        fs::create_directory(folder);
        const bool mounted = *failed.mountOptions != '\0';
        // Mounts inside the child before the session enters the folder; after that, the session
        // would still stand in the directory beneath the mount. Rows without mount options have
        // nothing to prepare and so can't be refused.
        const auto prepare = [&] {
            return !mounted || (ownMountNamespace() && mount("korvex", folder.c_str(), "tmpfs", 0,
                                                             failed.mountOptions) == 0);
        };
        const auto report = inChild(prepare, [&] {
            // The old files are written while there is still room, and the limit comes afterwards.
            run("cd " + folder + "; a = [1 2]; save f a; save t.txt a -ascii");
            const std::string wkd = readFile(folder + "/f.wkd");
            const std::string text = readFile(folder + "/t.txt");
            rlimit descriptors{}, size{};
            getrlimit(RLIMIT_NOFILE, &descriptors);
            getrlimit(RLIMIT_FSIZE, &size);
            if (failed.limit) failed.limit();
            // The error is caught in the session and kept in e, so the child can go on to report
            // it.
            run("try, " + failed.save + "; catch, end; e = lasterror;");
            setrlimit(RLIMIT_NOFILE, &descriptors);
            setrlimit(RLIMIT_FSIZE, &size);
            // An empty part is found in any message, so those rows check the identifier alone.
            const bool said = textOf("e.message").find(failed.messagePart) != std::string::npos;
            // The iterator below takes the folder's name relative to the current folder, so the
            // session has to step out first.
            run("cd ..");
            const auto hidden = std::ranges::count_if(
                fs::directory_iterator(folder),
                [](const auto& entry) { return entry.path().filename().string()[0] == '.'; });
            return textOf("e.identifier") + (said ? "" : " saying " + textOf("e.message")) +
                   (readFile(folder + "/f.wkd") == wkd && readFile(folder + "/t.txt") == text
                        ? ", old files kept, "
                        : ", old files changed, ") +
                   std::to_string(hidden) + " hidden";
        });
        if (!report) {
            skipped.push_back(std::string(failed.scenario) +
                              ", as the system makes this user no mount namespace, in which a "
                              "small file system could stage a full folder");
            continue;
        }
        // One text covers identifier, message, old files and leftovers, so a mismatch shows them
        // all together. A message without the expected part would add "saying" and its words.
        EXPECT_EQ(*report, failed.identifier + ", old files kept, 0 hidden") << failed.scenario;
    }
    if (!skipped.empty()) {
        GTEST_SKIP() << "Not staged: " << testing::PrintToString(skipped);
    }
}

TEST_F(LoadSave, AFailedSaveRemovesNothingButItsOwnHiddenFile) {
    // Lets a pending interrupt stop a save for the length of this test.
    const utInterruptMode mode(utInterruptMode::Enabled);
    const auto interrupt = [] { utInterruptState::SetInterruptPending(true); };
    // The hook is in place for this one save. The pending interrupt is withdrawn afterwards, so
    // the checks that follow can run.
    const auto saveInterrupted = [&](const std::string& save, const std::function<void()>& action) {
        const DuringSave during(action);
        EXPECT_THROW(run(save), Vantrel::System::InterruptException) << save;
        utInterruptState::SetInterruptPending(false);
    };
    // The handle h sets off the hook, and a is stored before it. A save interrupted at h has
    // therefore already written a.
    run("a = 1; b = 2; h = @sin; save other b;");

    // A new file keeps the variables written before the failure, also one that a link led to.
    fs::create_symlink("made.wkd", "dangling.wkd");
    saveInterrupted("save new a h", interrupt);
    saveInterrupted("save dangling a h", interrupt);
    expectCases({{"load('new')", "struct('a', 1)"}, {"load('made')", "struct('a', 1)"}});

    // Another save that finished while this one wrote keeps its file.
    saveInterrupted("save race a h", [&] {
        // Puts a finished file under the name while the save is at work. The failing save must not
        // take race.wkd for its own and remove it.
        fs::rename("other.wkd", "race.wkd");
        interrupt();
    });
    expectCases({{"load('race')", "struct('b', 2)"}});

    // Whatever took the hidden name is left where it is, and so is the old file.
    writeFile("victim", "untouched");
    // Holds a alone, from the interrupted save above.
    const std::string old = readFile("new.wkd");
    std::string hidden;
    {
        const DuringSave during([&] {
            // Expects the hidden file to exist by the time the handle is stored; at(0) throws if
            // there is none.
            hidden = hiddenFiles().at(0);
            // The save's own file moves away, and a link to victim takes its name. Going by the
            // name alone, the save would put the link in place of new.wkd or remove it as its own.
            fs::rename(hidden, "moved");
            fs::create_symlink("victim", hidden);
        });
        expectCases({{"save new a b h", raises("KORVEX:save:cantWriteFile")}});
    }
    EXPECT_EQ(readFile("new.wkd"), old);
    // The link is neither followed nor removed.
    EXPECT_EQ(fs::read_symlink(hidden), "victim");
    EXPECT_EQ(readFile("victim"), "untouched");
}

// Four cases in one go: a file reached through a link, one with two hard links, a link to nothing,
// and a file with the setuid bit.
TEST_F(LoadSave, AReplacedFileKeepsItsPermissionsLinksAndOtherNames) {
    // Neither the umask nor the hidden file's own permissions give these.
    const auto linked = static_cast<fs::perms>(0754), setuid = static_cast<fs::perms>(04710);
    run("a = 1; save f a; save g a; save s a; b = 2;");
    fs::permissions("f.wkd", linked);
    fs::permissions("s.wkd", setuid);
    fs::create_symlink("f.wkd", "link.wkd");
    fs::create_hard_link("g.wkd", "other.wkd");
    fs::create_symlink("made.wkd", "dangling.wkd");
    // With this mask new files get no permissions for group and others, so the 0754 and 04710
    // found later must come from the old files. The mask belongs to the whole process and is put
    // back right after the saves.
    const mode_t mask = umask(077);
    run("save link b; save g b; save dangling b; save s b;");
    umask(mask);
    // The link itself must survive, with the new contents in the file that it leads to.
    EXPECT_TRUE(fs::is_symlink("link.wkd"));
    EXPECT_EQ(fs::status("f.wkd").permissions(), linked);
    EXPECT_EQ(fs::status("s.wkd").permissions(), setuid);
    // The name other reads the new value too, so g.wkd was not separated from its second hard
    // link.
    expectCases({
        {"load('f')", "struct('b', 2)"},
        {"load('other')", "struct('b', 2)"},
        {"load('made')", "struct('b', 2)"},
        {"load('s')", "struct('b', 2)"},
    });
    // The seven are f, g, s, link, other, made and dangling, so no hidden file is left over.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 7);

    // Written in place, a file is cut to its new length.
    run("a = 1:5; save h.txt a -ascii; a = 7;");
    // The second hard link keeps the save from replacing the file. Text of the five earlier
    // numbers left behind the 7 would show in the load.
    fs::create_hard_link("h.txt", "h2.txt");
    expectCases({{"save h.txt a -ascii; load('h2.txt')", "7"}});
}

// A file that is itself a mount point can't be replaced by renaming another over it, so the save
// has to write through to host.wkd.
TEST_F(LoadSave, AFileMountedOnItsOwnIsWrittenInPlace) {
    run("a = 1; save host a; save mounted a; b = 2;");
    // The file beneath the mount, to show later that nothing reached it.
    const std::string covered = readFile("mounted.wkd");
    const auto saved = inChild(
        [] {
            // In the child mounted.wkd now shows the contents of host.wkd. The parent still sees
            // the file beneath.
            return ownMountNamespace() &&
                   mount("host.wkd", "mounted.wkd", nullptr, MS_BIND, nullptr) == 0;
        },
        [&] {
            run("saved = 0; try, save mounted b; saved = 1; catch, end");
            return numberOf("saved") == 1 ? "saved" : "failed";
        });
    if (!saved) GTEST_SKIP() << "The system makes this user no mount namespace to mount a file in.";
    EXPECT_EQ(*saved, "saved");
    // The parent finds the new value in host.wkd because the child wrote to that same file through
    // its mount.
    expectCases({{"load('host')", "struct('b', 2)"}});
    EXPECT_EQ(readFile("mounted.wkd"), covered);
    EXPECT_THAT(hiddenFiles(), testing::IsEmpty());
}

/// Runs an action once, when the next save has opened the file that it is to replace.
class OnceOpened {
public:
    explicit OnceOpened(std::function<void()> action) {
        io::setOpenedTargetHook([action = std::move(action), done = false]() mutable {
            // The flag is set before the action runs. A save that opens its target again after the
            // change calls the hook a second time, and repeating a rename whose source is gone
            // would throw.
            if (!std::exchange(done, true)) action();
        });
    }
    OnceOpened(const OnceOpened&) = delete;
    // An empty function takes the hook away again.
    ~OnceOpened() { io::setOpenedTargetHook({}); }
};

TEST_F(LoadSave, WhatAnotherUserOrSaveDoesMeanwhileMovesNoOwnerAndLosesNoSave) {
    run("a = 1; b = 2; h = @sin; save f a; save other b; save g a;");
    fs::create_directories("elsewhere");
    run("save elsewhere/v a");
    // The modes 0640 and 0600 differ so that a mix-up of the two files would show; as root their
    // owners differ as well.
    fs::permissions("f.wkd", static_cast<fs::perms>(0640));
    fs::permissions("elsewhere/v.wkd", static_cast<fs::perms>(0600));
    const bool root = geteuid() == 0;
    if (root) chown("f.wkd", nobody, nobody);

    // Another save puts its file in place just after this one opened the old: the new one is
    // opened, and what this save writes appears under the name.
    {
        // The file opened as g.wkd no longer has that name when the save goes on.
        const OnceOpened during([] { fs::rename("other.wkd", "g.wkd"); });
        run("c = 3; save g c");
    }
    // Neither a of the first file nor b of the second is left: the save replaced what was under
    // the name.
    expectCases({{"load('g')", "struct('c', 3)"}});

    // The name is swapped for a link elsewhere just after it was opened: whichever file is
    // replaced keeps its own owner and permissions, never those of the other.
    {
        const OnceOpened during([] {
            fs::rename("f.wkd", "f.moved");
            fs::create_symlink("elsewhere/v.wkd", "f.wkd");
        });
        run("save f b");
    }
    struct stat moved {
    }, far{};
    // The old file is found under f.moved, and v under its own name, whichever of them the save
    // wrote.
    ASSERT_EQ(stat("f.moved", &moved), 0);
    ASSERT_EQ(stat("elsewhere/v.wkd", &far), 0);
    EXPECT_EQ(moved.st_mode & ALLPERMS, 0640);
    EXPECT_EQ(far.st_mode & ALLPERMS, 0600);
    // The owner given to f.wkd must not have passed to the file that the link leads to.
    EXPECT_EQ(far.st_uid, geteuid());
    if (root) {
        EXPECT_EQ(moved.st_uid, nobody);
    }

    // The folder is swapped for a link while the save writes: the new file goes where the old
    // one was found.
    fs::create_directories("sub");
    fs::create_directories("victim");
    run("save sub/f a; save victim/f a");
    const std::string untouched = readFile("victim/f.wkd");
    {
        // By the time h is stored the save has begun, and its path now leads into victim.
        const DuringSave during([] {
            fs::rename("sub", "sub.old");
            fs::create_directory_symlink("victim", "sub");
        });
        run("save sub/f b h");
    }
    EXPECT_EQ(readFile("victim/f.wkd"), untouched);
    // The save has to end in the folder where it began, which is now called sub.old.
    expectCases({{"load('sub.old/f', 'b')", "struct('b', 2)"}});

    // In a folder that everyone may write, another user's link leads no save elsewhere.
    if (root) {
        fs::create_directories("shared");
        // Everyone may write here, and the sticky bit keeps users from removing one another's
        // files.
        fs::permissions("shared", static_cast<fs::perms>(01777));
        // The target is relative to the folder of the link, hence the step up.
        fs::create_symlink("../victim/f.wkd", "shared/f.wkd");
        // Changes the owner of the link itself, not of the file that it leads to.
        lchown("shared/f.wkd", nobody, nobody);
        expectCases({{"save shared/f b", raises("KORVEX:save:permissionDenied")}});
        EXPECT_EQ(readFile("victim/f.wkd"), untouched);
    }
}

TEST_F(LoadSave, TheNewFileIsTheSaversOwnUntilItIsWhole) {
    if (geteuid() != 0) GTEST_SKIP() << "Only root can give a file to another owner to save it.";
    run("a = 1; h = @sin; save f a");
    chown("f.wkd", nobody, nobody);
    // Comes after chown, which can clear the setgid bit.
    chmod("f.wkd", 02664);
    struct stat hidden {};
    {
        // Looks at the hidden file while the save is still writing it, before it gets the old
        // file's owner and mode.
        const DuringSave during([&] { stat(hiddenFiles().at(0).c_str(), &hidden); });
        run("save f a h");
    }
    // Until then the file is root's with 0600, so neither the later owner nor the group can open a
    // half-written one.
    EXPECT_EQ(hidden.st_uid, 0);
    EXPECT_EQ(hidden.st_mode & ALLPERMS, 0600);
    struct stat saved {};
    ASSERT_EQ(stat("f.wkd", &saved), 0);
    EXPECT_EQ(saved.st_uid, nobody);
    EXPECT_EQ(saved.st_gid, nobody);
    EXPECT_EQ(saved.st_mode & ALLPERMS, 02664);
}

/// An access control list that grants the user 12345 reading, as the kernel stores one.
std::string readableByAnotherUser() {
    std::string list;
    // Appends the first bytes of the number as they lie in memory. Two of the four are enough for
    // small values on a little-endian machine.
    const auto add = [&](std::uint32_t value, std::size_t size) {
        list.append(reinterpret_cast<const char*>(&value), size);
    };
    add(2, 4);  // the version
    // Each entry takes 2 + 2 + 4 bytes, so the list has 4 + 5 * 8 = 44 bytes. Just one entry names
    // a user; the others have ~0u in place of a number.
    for (const auto [tag, permissions, id] : std::array<std::array<std::uint32_t, 3>, 5>{
             {{0x01, 6, ~0u}, {0x02, 4, 12345}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 4, ~0u}}}) {
        add(tag, 2);
        add(permissions, 2);
        add(id, 4);
    }
    return list;
}

// Gives nothing where the attribute is missing or can't be read. That includes a value above 256
// bytes, for which getxattr fails; the longest in use here has 44.
std::optional<std::string> attribute(const char* file, const char* name) {
    std::string value(256, '\0');
    const ssize_t size = getxattr(file, name, value.data(), value.size());
    if (size < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(size));
    return value;
}

TEST_F(LoadSave, AReplacedFileKeepsItsExtendedAttributes) {
    const std::string list = readableByAnotherUser();
    run("a = 1; save f a; save plain a; b = 2;");
    // The folder's default list is set after both files were saved. It doesn't touch them, but a
    // file created in the folder from now on starts with it, and so does a hidden one.
    if (setxattr("f.wkd", "user.note", "kept", 4, 0) != 0 ||
        setxattr("f.wkd", "system.posix_acl_access", list.data(), list.size(), 0) != 0 ||
        setxattr(".", "system.posix_acl_default", list.data(), list.size(), 0) != 0) {
        GTEST_SKIP() << "The file system of the temporary folder holds no extended attributes "
                        "or access control lists.";
    }
    // Read after the list was set, since setting it can change the mode bits too.
    const auto permissions = fs::status("f.wkd").permissions();
    run("save f b; save plain b");
    expectCases({{"load('f')", "struct('b', 2)"}});
    EXPECT_EQ(attribute("f.wkd", "user.note"), "kept");
    EXPECT_EQ(attribute("f.wkd", "system.posix_acl_access"), list);
    EXPECT_EQ(fs::status("f.wkd").permissions(), permissions);
    // What the folder would give a new file is not what the old one had.
    EXPECT_EQ(attribute("plain.wkd", "system.posix_acl_access"), std::nullopt);
    EXPECT_THAT(hiddenFiles(), testing::IsEmpty());
}

TEST_F(LoadSave, WhatAnOrdinaryUserCannotReplaceIsWrittenInPlace) {
    if (geteuid() != 0) {
        GTEST_SKIP()
            << "Only root can give files to other owners and then save as an ordinary user.";
    }
    // An unwritable folder, an owner that isn't the saver, an attribute that only a privileged
    // user may set.
    fs::permissions(folder(), static_cast<fs::perms>(0755));
    // The folder closed stays root's, so the ordinary user can't create a file beside closed/mine.
    // The folder open is given to that user below, so there it is the file itself that stands in
    // the way.
    fs::create_directories("closed");
    fs::create_directories("open");
    run("a = 1; save closed/mine a; save open/root a; save open/capable a; b = 2;");
    chown("closed/mine.wkd", nobody, nobody);
    chown("open", nobody, nobody);
    // Root keeps the file but everyone may write to it, so it can be written in place though not
    // replaced under the same owner.
    chmod("open/root.wkd", 0666);
    chown("open/capable.wkd", nobody, nobody);
    // Of the second revision, and granting nothing.
    std::string capability(20, '\0');
    capability[3] = '\2';
    std::vector<std::string> names{"closed/mine", "open/root"};
    // Set after chown, which drops this attribute. Where the file system doesn't take it, the test
    // goes on with two files.
    if (setxattr("open/capable.wkd", "security.capability", capability.data(), capability.size(),
                 0) == 0) {
        names.emplace_back("open/capable");
    }
    // A replaced file would have another inode number, so an equal one before and after shows
    // writing in place.
    const auto inodeOf = [](const std::string& name) {
        struct stat status {};
        stat((name + ".wkd").c_str(), &status);
        return status.st_ino;
    };
    std::vector<ino_t> inodes;
    for (const std::string& name : names) inodes.push_back(inodeOf(name));
    // The child gives up root and saves each file. The messages are joined, so an empty report
    // means that each save succeeded.
    const auto report = inChild(ordinaryUser, [&] {
        std::string errors;
        for (const std::string& name : names) {
            run("e = ''; try, save " + name + " b; catch, e = lasterr; end");
            errors += textOf("e");
        }
        return errors;
    });
    if (!report) GTEST_SKIP() << "The system lets no process become an ordinary user here.";
    EXPECT_EQ(*report, "");
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(inodeOf(names[i]), inodes[i]) << names[i];
        expectCases({{"load('" + names[i] + "')", "struct('b', 2)"}});
    }
    struct stat root {};
    stat("open/root.wkd", &root);
    // The file that the ordinary user wrote still belongs to root.
    EXPECT_EQ(root.st_uid, 0);
}

// The new file is whole beside the old one, which another owner keeps: where the disk has no room
// for the old one to grow, the save fails before it writes there.
TEST_F(LoadSave, WrittenInPlaceOnAFullDiskTheOldFileStaysWhole) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "Only root can give the folder to another owner and then save as that one.";
    }
    fs::permissions(folder(), static_cast<fs::perms>(0755));
    fs::create_directories("open");
    const auto report = inChild(
        [&] {
            // The disk holds 65,536 bytes, and the mount needs root, as do the steps that follow.
            if (!ownMountNamespace() || mount("korvex", "open", "tmpfs", 0, "size=64k") != 0) {
                return false;
            }
            run("a = [1 2]; save open/root a");
            // The folder changes hands but the file doesn't, which rules out replacing it.
            // Becoming an ordinary user comes last, as the steps before it need root.
            return chmod("open/root.wkd", 0666) == 0 && chown("open", nobody, nobody) == 0 &&
                   ordinaryUser();
        },
        [&] {
            // The 5000 doubles take 40,000 bytes. That fits once beside the small old file, so the
            // hidden one can be completed, but the old one can't grow to the same size as well.
            run("b = (1:5000) * 3.14159; try, save open/root b -v6; catch, end; e = lasterror;");
            const std::string failed = textOf("e.identifier");
            // With s set beforehand, a load that fails leaves a struct without a, and the report
            // says lost.
            run("s = struct(); try, s = load('open/root'); catch, end");
            const auto hidden = std::ranges::count_if(
                fs::directory_iterator("open"),
                [](const auto& entry) { return entry.path().filename().string()[0] == '.'; });
            return failed + (numberOf("isfield(s, 'a')") == 1 ? ", old file kept, " : ", lost, ") +
                   std::to_string(hidden) + " hidden";
        });
    if (!report) GTEST_SKIP() << "The system makes no mount namespace for a small disk here.";
    EXPECT_EQ(*report, "KORVEX:save:cantWriteFile, old file kept, 0 hidden");
}

// Lets the first allocation of each command fail, then the second, and so on, until the command
// finishes without reaching the chosen one.
TEST_F(LoadSave, SurvivesEachFailedAllocation) {
    // A cell with a sparse complex value, a handle that captures k and a map, so that saving and
    // loading pass through many kinds of storage.
    run("k = 2; a = {zeros(9), sparse(1i), struct('f', @(v) v * k)}; m = containers.Map('k', 1);");
    for (const char* code : {"save f", "save f a -append", "s = load('f');",
                             "w = whos('-file', 'f');", "save t k -ascii; load t"}) {
        for (std::size_t count = 1, waiting = 0; waiting == 0; ++count) {
            ut::failAllocation(count);
            // A run may succeed or report that memory ran out. Any other kind of exception leaves
            // the test and fails it.
            try {
                run(code);
            } catch (const Vantrel::System::IUserException& error) {
                EXPECT_EQ(error.identifier(), "KORVEX:outOfMemory") << code << ", at " << count;
            }
            // Switches the failure off and tells how many allocations it was still waiting for.
            // Anything but 0 means that the command made fewer than count, so each of them has had
            // its turn.
            waiting = ut::failAllocation(0);
        }
    }
    // The last round of each command ran undisturbed, so the results are complete: w lists a, k
    // and m, and t is the 2 that was saved from k as text.
    expectCases({{"{s.a, s.m('k'), numel(w), t}", "{a, 1, 3, 2}"}});
}

TEST_F(LoadSave, OtherLibrariesCanSaveTheWorkspace) {
    // These are looked up by name, as another library would do when it loads.
    for (const char* name : {"inSetDefaultSaveLevel", "init_registerSetDefaultSaveLevel",
                             "registerSetDefaultSaveLevel"}) {
        EXPECT_TRUE(librarySymbol(name)) << name;
    }

    run("a = {1};");
    // The mangled name stands for a function that takes a const char*, and the cast has to agree
    // with that.
    reinterpret_cast<void (*)(const char*)>(librarySymbol("_Z22inSaveCurrentWorkspacePKc"))("dump");
    // The name is used as given, without .wkd, so the load below needs -wkd to read it as a
    // workspace file.
    EXPECT_TRUE(std::filesystem::exists("dump"));
    // The double braces are needed because struct spreads a cell over its elements: {{1}} gives
    // one element whose field is {1}.
    expectCases({{"load('dump', '-wkd')", "struct('a', {{1}})"}});
}

}  // namespace
}  // namespace korvex::test
