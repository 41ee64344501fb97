// fileattrib.
#include <sys/resource.h>

#include "file_system_test.h"

namespace korvex::test {
namespace {

using Fileattrib = FileSystemTest;

TEST_F(Fileattrib, DescribesFiles) {
    create({"d/f", "d/s/g"});
    setMode("d/f", 0653);
    link("dangling", "nowhere");
    ASSERT_EQ(mknod("socket", S_IFSOCK | 0600, 0), 0);
    assign("here", fs::canonical(folder()).string());
    expectCases({
        {"[s, a, id] = fileattrib('d/f'); {s, a, id}",
         "{true, struct('Name', [here '/d/f'], 'archive', NaN, 'system', NaN, 'hidden', NaN, "
         "'directory', false, 'UserRead', true, 'UserWrite', true, 'UserExecute', false, "
         "'GroupRead', true, 'GroupWrite', false, 'GroupExecute', true, "
         "'OtherRead', false, 'OtherWrite', true, 'OtherExecute', true), ''}"},
        {"fileattrib; {ans.Name, ans.directory}", "{here, true}"},
        {"[s, a] = fileattrib(''); a.Name", "here"},
        {"s = fileattrib('d'); s", "true"},
        {"[s, a] = fileattrib('d/*'); {size(a), a(1).Name, a(2).Name, a(3).Name}",
         "{[1 3], [here '/d/f'], [here '/d/s/g'], [here '/d/s']}"},
        {"[s, a] = fileattrib('socket'); a.directory", "false"},
        {"[s, a] = fileattrib('dangling'); {a.directory, a.OtherRead}", "{false, true}"},
        {"[s, m, id] = fileattrib('none*'); {s, m, id}",
         "{false, 'No such file or directory', 'KORVEX:FILEATTRIB:CannotFindFile'}"},
    });
}

TEST_F(Fileattrib, ChangesTheBitsOfTheChosenUsers) {
    const std::pair<std::string, unsigned> cases[] = {
        {"'+w -x'", 04666},       {"' +x  -w +w'", 04777},
        {"'+x', 'u G'", 04755},   {"'+w', 'go'", 04765},
        {"'-w', 'o x u'", 04745}, {"'-x', ''", 04644},
        {"'-w', 'all'", 04545},   {"''", 04745},
    };
    create({"f"});
    for (const auto& [options, expected] : cases) {
        setMode("f", 04745);
        run("fileattrib('f', " + options + ")");
        EXPECT_EQ(modeOf("f"), expected) << options;
    }
}

TEST_F(Fileattrib, RefusesWhatItCannotDo) {
    create({"f"});
    setMode("f", 0644);
    link("dangling", "nowhere");
    expectCases({
        {"fileattrib('f', '-w +r')", raises("KORVEX:FILEATTRIB:ModeSyntaxError")},
        {"fileattrib('f', 'w', 'x')", raises("KORVEX:FILEATTRIB:ModeSyntaxError")},
        {"s = fileattrib('f', '-w', ' u')", raises("KORVEX:FILEATTRIB:SyntaxError")},
        {"fileattrib('f', '-w', '', '')", raises("KORVEX:FILEATTRIB:ModifierSyntaxError")},
        {"fileattrib('f', ('-w')')", raises("KORVEX:FILEATTRIB:IllegalName")},
        {"fileattrib('', '-w')", raises("KORVEX:FILEATTRIB:CannotFindFile")},
        {"fileattrib('dangling', '-w')", raises("KORVEX:FILEATTRIB:CouldNotSetAttributes")},
    });
    EXPECT_EQ(modeOf("f"), 0644U);
    if (geteuid() != 0) return;  // It takes root to have a file of somebody else's.
    expectCasesUnprivileged(
        {{"[s, m] = fileattrib('f', '+x'); {s, m}", "{false, 'Operation not permitted'}"}});
}

TEST_F(Fileattrib, ARecursiveChangeStaysInsideTheTree) {
    const Names files{"d/..\\outside", "d/s/g", "outside", "other/f"};
    create(files);
    link("d/toFile", "../outside");
    link("d/s/toFolder", "../../other");
    const auto executables = [&](const std::string& code) {
        for (const std::string& file : files) setMode(file, 0644);
        run(code);
        Names changed = files;
        std::erase_if(changed, [&](const std::string& file) { return modeOf(file) == 0644; });
        return changed;
    };
    const Names inside{"d/..\\outside", "d/s/g"};
    EXPECT_EQ(executables("fileattrib('d', '+x')"), Names{});
    EXPECT_EQ(executables("fileattrib('d', '+x', '', 's')"), inside);
    EXPECT_EQ(executables("fileattrib('d/s/..', '+x', '', 's')"), inside);
    EXPECT_EQ(executables("fileattrib('d/*', '+x')"), inside);
    EXPECT_EQ(executables("fileattrib('d/toFile', '+x')"), Names{"outside"});
}

// A folder whose entries can't be read leaves them as they were, and that is a failure: one that
// its owner may not read, or one so deep in the tree that no descriptor is left to read it.
TEST_F(Fileattrib, AFolderThatCannotBeListedIsAFailure) {
    std::string deep = "deep";
    for (int level = 0; level < 100; ++level) deep += "/a";
    create({"d/sub/f", deep + "/f"});
    setMode("d/sub/f", 0644);
    setMode(deep + "/f", 0644);

    rlimit descriptors{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &descriptors), 0);
    rlimit few = descriptors;
    few.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    run("[s, m] = fileattrib('deep', '+x', 'a', 's');");
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &descriptors), 0);
    expectCases({{"{s, m}", "{false, 'Too many open files'}"}});
    EXPECT_EQ(modeOf(deep + "/f"), 0644U);

    setMode("d/sub", 0300);
    handOver({"d"});
    expectCasesUnprivileged(
        {{"[s, m] = fileattrib('d', '+x', 'a', 's'); {s, m}", "{false, 'Permission denied'}"}});
    setMode("d/sub", 0755);
    EXPECT_EQ(modeOf("d/sub/f"), 0644U);
}

// A tree deeper than any name can tell is not entered, so that no depth runs out of stack.
TEST_F(Fileattrib, ATreeTooDeepForItsNamesIsAFailure) {
    makeChain("deep", 2500);
    setMode("deep", 0755);
    expectCases(
        {{"[s, m] = fileattrib('deep', '-x', 'a', 's'); {s, m}", "{false, 'File name too long'}"}});
    EXPECT_EQ(modeOf("deep"), 0755U);
    cutChain("deep", 1250, "rest");  // For the test's folder to be removed by name.
}

// Another user puts a link to a folder outside in the place of a folder of the tree, before the
// change reaches it or after it has begun inside it.
TEST_F(Fileattrib, ALinkThatTakesThePlaceOfAFolderMidwayIsNotFollowed) {
    create({"outside/f"});
    setMode("outside", 0755);
    setMode("outside/f", 0644);
    for (const std::string first : {"a", "f0"}) {
        fs::remove_all(folder() / "d");
        create({"d/a", "d/sub/f0", "d/sub/f1"});
        handOver({"d"});
        beforeChangeOf(first, "mv d/sub d/moved && ln -s ../outside d/sub");
        run("fileattrib('d', '+w', 'a', 's')");
        if (!ranBetween()) GTEST_SKIP() << skipped_;
        EXPECT_EQ(modeOf("outside"), 0755U) << first;
        EXPECT_EQ(modeOf("outside/f"), 0644U) << first;
        EXPECT_EQ(modeOf("d/a"), 0666U) << first;
    }
}

}  // namespace
}  // namespace korvex::test
