// The arguments of load and save: names, options, requests, sources and destinations.

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>

#include <gmock/gmock.h>

#include "korvex/wkd.h"

#include "interpreter/events.h"
#include "interpreter/saved_objects.h"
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
    explicit DuringSave(std::function<void()> action) {
        action_ = std::move(action);
        wkd::setObjectHooks({.save = &DuringSave::save, .load = original_.load});
    }
    DuringSave(const DuringSave&) = delete;
    ~DuringSave() { wkd::setObjectHooks(original_); }

private:
    static ArrayPtr save(const kaArray* value) {
        action_();
        return interpreter::inRunSaveObjFunction(value);
    }

    static inline std::function<void()> action_;
    const wkd::ObjectHooks original_ = wkd::objectHooks();
};

/// The hidden files that saves have left in the test's folder.
std::vector<std::string> hiddenFiles() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with('.')) names.push_back(name);
    }
    std::ranges::sort(names);
    return names;
}

class LoadSave : public KTest {
protected:
    /// The kind of the file, and a "z" if it is much smaller than the zeros that it holds.
    std::string formatOf(const std::string& saveCommand) {
        run("x = zeros(100); " + saveCommand);
        const int kind = static_cast<int>(wkdGetFileType(*wkdOpen("f.wkd", "r")));
        return std::to_string(kind) + (readFile("f.wkd").size() < 1000 ? "z" : "");
    }
};

TEST_F(LoadSave, RefusesBadArguments) {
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
    EXPECT_TRUE(std::filesystem::is_empty(folder()));
}

TEST_F(LoadSave, FindsTheFileAndItsFormat) {
    writeFile("both", "7");
    writeFile("lib/private/own.txt", "8");
    writeFile("lib/reader.k", "function x = reader()\nx = load('own.txt');\n");
    run("a = 1; save both a; save only a; save('bare', 'a', '/WKD'); save lib/far a; addpath lib");
    const std::string saved = "struct('a', 1)";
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
    expectCases({
        {"global g; g = 1; n = 2; save f; clear global; clear; s = load('f'); who('global')", "{}"},
        {"load f; {who('global'), g, n}", "{{'g'}, 1, 2}"},
        {"clear global; clear; g = 5; load f; {who('global'), g}", "{{'g'}, 1}"},
    });
}

TEST_F(LoadSave, TellsAnObserverOfEachVariable) {
    std::vector<std::string> events;
    run("a = 1; b = 2; save f; clear a");
    interpreter::setWorkspaceObserver([&](WorkspaceEvent event, std::string_view name) {
        events.push_back((event == WorkspaceEvent::Added ? "added " : "changed ") +
                         std::string(name));
    });
    run("s = load('f'); load f");
    interpreter::setWorkspaceObserver(nullptr);
    EXPECT_THAT(events, testing::ElementsAre("added a", "changed b"));
}

TEST_F(LoadSave, TakesTheVersionFromOptionsThenPreferences) {
    const std::vector<std::pair<const char*, const char*>> preferences{
        {"", "2z"},
        {"WkdfileSaveFormat=Sv7.3\nSaveWkdfileCompressed=Bfalse", "3z"},
        {"WkdfileSaveFormat=Sv4\nSaveWkdfileCompressed=Bfalse", "2z"},
        {"SaveWkdfileCompressed=Btrue\nSaveWkdfileAsUnicode=Bfalse", "2z"},
        {"SaveWkdfileAsUnicode=Bfalse", "2"},
        {"WkdfileSaveFormat=Sv6", "2"},
    };
    run("setenv('KORVEX_PREFERENCES', " + literal((folder() / "preferences").string()) + ")");
    for (const auto& [lines, format] : preferences) {
        writeFile("preferences", lines);
        EXPECT_EQ(formatOf("save f x"), format) << lines;
    }
    EXPECT_EQ(formatOf("save f x -v4"), "1");
    EXPECT_EQ(formatOf("save f x -v7"), "2z");
}

TEST_F(LoadSave, SkipsWhatAVersionCannotHold) {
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

TEST_F(LoadSave, AppendsAndSupersedes) {
    writeFile("text.wkd", "1 2 3");
    expectCases({
        {"a = 1; b = 2; save f; a = 'new'; c = 3; save f a c -append; load('f')",
         "struct('b', 2, 'a', 'new', 'c', 3)"},
        {"who('-file', 'f')", "{'a'; 'b'; 'c'}"},
        {"save text -append", raises("KORVEX:save:unableToWriteToWkdFile")},
    });
    EXPECT_EQ(readFile("text.wkd"), "1 2 3");

    const wkdHandle otherAppender = wkdOpen("f.wkd", "u");
    expectCases({{"save f a -append", raises("KORVEX:save:cannotAppend")}});
}

TEST_F(LoadSave, AFailedOrKilledAppendKeepsTheEarlierVariables) {
    run("a = 1; save f a; a = zeros(1000);");
    const std::string before = readFile("f.wkd");
    const auto appendBeyondLimit = [&](sighandler_t onLimit) {
        const rlimit noCore{0, 0}, size{1 << 21, 1 << 21};
        setrlimit(RLIMIT_CORE, &noCore);
        setrlimit(RLIMIT_FSIZE, &size);
        std::signal(SIGXFSZ, onLimit);
        run("try, save f a -append -v6; catch, end; e = lasterror;");
        std::_Exit(textOf("e.identifier") == "KORVEX:save:cantWriteFile" ? 0 : 1);
    };
    EXPECT_EXIT(appendBeyondLimit(SIG_IGN), testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile("f.wkd"), before);

    EXPECT_EXIT(appendBeyondLimit(SIG_DFL), testing::KilledBySignal(SIGXFSZ), "");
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
    run("a = 1; save f a; save t.txt a -ascii; save('" + longest + "', 'a'); a = zeros(1000);");
    const std::string wkd = readFile("f.wkd"), text = readFile("t.txt"), full = readFile(longest);
    const auto saveBeyondLimit = [&](sighandler_t onLimit, const std::string& save) {
        const rlimit noCore{0, 0}, size{1 << 20, 1 << 20};
        setrlimit(RLIMIT_CORE, &noCore);
        setrlimit(RLIMIT_FSIZE, &size);
        std::signal(SIGXFSZ, onLimit);
        run("try, " + save + "; catch, end; e = lasterror;");
        std::_Exit(textOf("e.identifier") == "KORVEX:save:cantWriteFile" ? 0 : 1);
    };
    for (const std::string& save :
         std::vector<std::string>{"save f a -v6", "save t.txt a -ascii -double",
                                  "save('" + longest + "', 'a', '-v6')"}) {
        EXPECT_EXIT(saveBeyondLimit(SIG_IGN, save), testing::ExitedWithCode(0), "") << save;
        EXPECT_EXIT(saveBeyondLimit(SIG_DFL, save), testing::KilledBySignal(SIGXFSZ), "") << save;
    }
    EXPECT_EQ(readFile("f.wkd"), wkd);
    EXPECT_EQ(readFile("t.txt"), text);
    EXPECT_EQ(readFile(longest), full);

    // Only a save that is killed leaves its hidden file behind.
    const std::vector<std::string> leftByKills = hiddenFiles();
    const utInterruptMode mode(utInterruptMode::Enabled);
    utInterruptState::SetInterruptPending(true);
    EXPECT_THROW(run("save f a"), Vantrel::System::InterruptException);
    utInterruptState::SetInterruptPending(false);
    EXPECT_EQ(readFile("f.wkd"), wkd);
    EXPECT_EQ(hiddenFiles(), leftByKills);
}

TEST_F(LoadSave, AFailedSaveRemovesNothingButItsOwnHiddenFile) {
    const utInterruptMode mode(utInterruptMode::Enabled);
    const auto interrupt = [] { utInterruptState::SetInterruptPending(true); };
    const auto saveInterrupted = [&](const std::string& save, const std::function<void()>& action) {
        const DuringSave during(action);
        EXPECT_THROW(run(save), Vantrel::System::InterruptException) << save;
        utInterruptState::SetInterruptPending(false);
    };
    run("a = 1; b = 2; h = @sin; save other b;");

    // A new file keeps the variables written before the failure.
    saveInterrupted("save new a h", interrupt);
    expectCases({{"load('new')", "struct('a', 1)"}});

    // Another save that finished while this one wrote keeps its file.
    saveInterrupted("save race a h", [&] {
        fs::rename("other.wkd", "race.wkd");
        interrupt();
    });
    expectCases({{"load('race')", "struct('b', 2)"}});

    // Whatever took the hidden name is left where it is, and so is the old file.
    writeFile("victim", "untouched");
    const std::string old = readFile("new.wkd");
    std::string hidden;
    {
        const DuringSave during([&] {
            hidden = hiddenFiles().at(0);
            fs::rename(hidden, "moved");
            fs::create_symlink("victim", hidden);
        });
        expectCases({{"save new a b h", raises("KORVEX:save:cantWriteFile")}});
    }
    EXPECT_EQ(readFile("new.wkd"), old);
    EXPECT_EQ(fs::read_symlink(hidden), "victim");
    EXPECT_EQ(readFile("victim"), "untouched");
}

TEST_F(LoadSave, AReplacedFileKeepsItsPermissionsLinksAndOtherNames) {
    // Neither the umask nor the hidden file's own permissions give these.
    const auto linked = static_cast<fs::perms>(0754), setuid = static_cast<fs::perms>(04710);
    run("a = 1; save f a; save g a; save s a; b = 2;");
    fs::permissions("f.wkd", linked);
    fs::permissions("s.wkd", setuid);
    fs::create_symlink("f.wkd", "link.wkd");
    fs::create_hard_link("g.wkd", "other.wkd");
    fs::create_symlink("made.wkd", "dangling.wkd");
    const mode_t mask = umask(077);
    run("save link b; save g b; save dangling b; save s b;");
    umask(mask);
    EXPECT_TRUE(fs::is_symlink("link.wkd"));
    EXPECT_EQ(fs::status("f.wkd").permissions(), linked);
    EXPECT_EQ(fs::status("s.wkd").permissions(), setuid);
    expectCases({
        {"load('f')", "struct('b', 2)"},
        {"load('other')", "struct('b', 2)"},
        {"load('made')", "struct('b', 2)"},
        {"load('s')", "struct('b', 2)"},
    });
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 7);
}

TEST_F(LoadSave, AFileMountedOnItsOwnIsWrittenInPlace) {
    constexpr int refused = 77;
    run("a = 1; save host a; save mounted a; b = 2;");
    const std::string covered = readFile("mounted.wkd");
    // A namespace of the child's own holds the mount, where the system lets it make one.
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("host.wkd", "mounted.wkd", nullptr, MS_BIND, nullptr) != 0) {
            std::_Exit(refused);
        }
        try {
            run("saved = 0; try, save mounted b; saved = 1; catch, end");
            std::_Exit(numberOf("saved") == 1 ? 0 : 1);
        } catch (...) {
            std::_Exit(1);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == refused) {
        GTEST_SKIP() << "The system makes no mount namespace for this user.";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    expectCases({{"load('host')", "struct('b', 2)"}});
    EXPECT_EQ(readFile("mounted.wkd"), covered);
    EXPECT_THAT(hiddenFiles(), testing::IsEmpty());
}

TEST_F(LoadSave, SurvivesEachFailedAllocation) {
    run("k = 2; a = {zeros(9), sparse(1i), struct('f', @(v) v * k)}; m = containers.Map('k', 1);");
    for (const char* code : {"save f", "save f a -append", "s = load('f');",
                             "w = whos('-file', 'f');", "save t k -ascii; load t"}) {
        for (std::size_t count = 1, waiting = 0; waiting == 0; ++count) {
            ut::failAllocation(count);
            try {
                run(code);
            } catch (const Vantrel::System::IUserException& error) {
                EXPECT_EQ(error.identifier(), "KORVEX:outOfMemory") << code << ", at " << count;
            }
            waiting = ut::failAllocation(0);
        }
    }
    expectCases({{"{s.a, s.m('k'), numel(w), t}", "{a, 1, 3, 2}"}});
}

TEST_F(LoadSave, OtherLibrariesCanSaveTheWorkspace) {
    for (const char* name : {"inSetDefaultSaveLevel", "init_registerSetDefaultSaveLevel",
                             "registerSetDefaultSaveLevel"}) {
        EXPECT_TRUE(librarySymbol(name)) << name;
    }

    run("a = {1};");
    reinterpret_cast<void (*)(const char*)>(librarySymbol("_Z22inSaveCurrentWorkspacePKc"))("dump");
    EXPECT_TRUE(std::filesystem::exists("dump"));
    expectCases({{"load('dump', '-wkd')", "struct('a', {{1}})"}});
}

}  // namespace
}  // namespace korvex::test
