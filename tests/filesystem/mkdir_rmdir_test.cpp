// mkdir and rmdir.

#include <gmock/gmock.h>

#include "korvex/kpath.h"

#include "file_system_test.h"

namespace korvex::test {
namespace {

using Folders = FileSystemTest;

TEST_F(Folders, MkdirMakesAFolderWithItsParents) {
    create({"file"});
    link("dangling", "nowhere");
    expectCases({
        {"mkdir('a\\b/./c')", "true"},
        {"mkdir('p', '/q*')", "true"},
        {"[s, m] = mkdir('x/../y'); {s, m}", "{true, ''}"},
        {"mkdir('a')", warns("KORVEX:MKDIR:DirectoryExists", "true")},
        {"[s, m, id] = mkdir('a'); {s, m, id}",
         "{true, 'Directory already exists.', 'KORVEX:MKDIR:DirectoryExists'}"},
        {"mkdir([], 5)", warns("KORVEX:MKDIR:EmptyDirectoryName", "true")},
        {"mkdir('a', '')", raises("KORVEX:MKDIR:IllegalName")},
        {"mkdir('file')", raises("KORVEX:MKDIR:OSError", "File exists")},
        {"mkdir('dangling')", raises("KORVEX:MKDIR:OSError", "File exists")},
        {"mkdir('file/b/c')", raises("KORVEX:MKDIR:OSError", "Not a directory")},
        {"mkdir(char(97 * ones(1, 4353)))", raises("KORVEX:FILE:PATH_MAX")},
    });
    EXPECT_EQ(tree(), (Names{"a/b/c/", "dangling", "file", "p/q*/", "x/", "y/"}));
}

// Another user puts a link to a folder outside in the place of a folder that mkdir has just made:
// the folders below go into the one that was made.
TEST_F(Folders, MkdirMakesEachFolderInTheOneMadeAboveIt) {
    create({"d/", "outside/"});
    handOver({"d"});
    beforeChangeOf("y", "mv d/x d/moved && ln -s ../outside d/x");
    expectCases({{"mkdir('d/x/y/z')", "true"}});
    if (!ranBetween()) GTEST_SKIP() << skipped_;
    EXPECT_EQ(tree("outside"), Names{});
    EXPECT_EQ(tree("d"), (Names{"moved/y/z/", "x"}));
}

TEST_F(Folders, RmdirReportsWhatItLeaves) {
    create({"d/empty/", "d/file", "d/full/f", "d/locked/"});
    setMode("d/locked", 0555);
    link("d/nowhere", "missing");
    expectCases({
        {"s = rmdir('d', 'r')", raises("KORVEX:RMDIR:InvalidOption")},
        {"rmdir('none')", raises("KORVEX:RMDIR:NotADirectory", fullName("none") + " is not a")},
        {"rmdir('d')", raises("KORVEX:RMDIR:NoDirectoriesRemoved")},
        {"rmdir('d/file', 's')", raises("KORVEX:RMDIR:NoDirectoriesRemoved")},
        {"[s, m, id] = rmdir('d/*'); {s, id}", "{false, 'KORVEX:RMDIR:SomeDirectoriesNotRemoved'}"},
        // Too long to be made absolute, the name is shown as it was given.
        {"n = char(97 * ones(1, 4400)); [s, t] = rmdir(n); {s, t}",
         "{false, [n(1:4352) ' is not a directory.']}"},
    });
    EXPECT_EQ(textOf("m"), fullName("d/file is not a directory.\n") +
                               fullName("d/full could not be removed.\n") +
                               fullName("d/locked is read-only or contains read-only objects.\n") +
                               fullName("d/nowhere is not a directory.\n"));
    EXPECT_EQ(tree("d"), (Names{"file", "full/f", "locked/", "nowhere"}));

    for (int i = 0; i < 300; ++i) create({"d/more" + std::to_string(i)});
    const std::string report = textOf("[s, m] = rmdir('d/*', 'S'); m");
    EXPECT_THAT(report, testing::EndsWith("directory.\n...\n"));
    EXPECT_LT(report.size(), 8105U);
}

TEST_F(Folders, RemovingATreeTouchesNothingOutsideIt) {
    create({"outside", "other/f", "d/.hidden/"});
    for (const std::string& name : hostileNames) create({"d/" + name + '/' + name});
    for (const std::string& name : patternLikeNames) create({"d/" + name});
    link("d/toFolder", "../other");
    link("d/dangling", "nowhere");
    link("alias", "other");
    expectCases({
        {"rmdir('d/.*', 's')", raises("KORVEX:RMDIR:SomeDirectoriesNotRemoved", "outside is not")},
        {"rmdir('other/.*', 's')", raises("KORVEX:RMDIR:NotADirectory")},
        {"rmdir('alias/', 's')", "true"},
        {"rmdir('d', 's')", "true"},
    });
    EXPECT_EQ(tree(), (Names{"other/f", "outside"}));
}

// Another user puts a link to a folder outside in the place of a folder of the tree, before the
// removal opens it or after it has begun to empty it.
TEST_F(Folders, ALinkThatTakesTheplaceOfAFolderMidwayIsRemovedAsALink) {
    for (const std::string first : {"a", "f0"}) {
        fs::remove_all(folder() / "d");
        create({"d/a", "d/sub/f0", "d/sub/f1", "d/sub/f2", "outside/f1", "outside/f2"});
        handOver({"d"});
        beforeChangeOf(first, "mv d/sub d/moved && ln -s ../outside d/sub");
        expectCases({{"rmdir('d', 's')", raises("KORVEX:RMDIR:SomeDirectoriesNotRemoved")}});
        if (!ranBetween()) GTEST_SKIP() << skipped_;
        EXPECT_EQ(tree("outside"), (Names{"f1", "f2"})) << first;
        EXPECT_FALSE(fs::exists(folder() / "d/sub")) << first;
    }
}

TEST_F(Folders, AStarInTheCurrentFolderIsNoPattern) {
    create({"a*/g/f", "ab/g/f"});
    expectCases({{"cd('a*'); rmdir('g', 's')", "true"}});
    EXPECT_EQ(tree(), (Names{"a*/", "ab/g/f"}));

    fs::remove(folder() / "a*");
    expectCases({
        {"rmdir('x', 's')", raises("KORVEX:RMDIR:PathNotFound")},
        {"mkdir('x')", raises("KORVEX:MKDIR:PathNotFound")},
        {"fileattrib('x', '-w')", raises("KORVEX:FILEATTRIB:CannotFindFile")},
        {"movefile('x*', 'y')", raises("KORVEX:MOVEFILE:OSError")},
    });
    EXPECT_EQ(tree(), Names{"ab/g/f"});
}

// What `.` or `..` at the end means depends on links, and the folder may hold the current one.
TEST_F(Folders, ANameThatEndsInADotIsNotRemovedWithItsContents) {
    create({"tree/a/", "tree/b/f", "outside/target/f", "outside/keep"});
    link("tree/link", "../outside/target");
    const auto refused = [](const std::string& name) {
        return raises("KORVEX:RMDIR:DotOrDotDot",
                      name + " ends in '.' or '..', and is not removed with its contents.");
    };
    expectCases({
        {"rmdir('tree/link/..', 's')", refused("tree/link/..")},
        {"rmdir('tree/a/../', 's')", refused("tree/a/../")},
        {"rmdir('tree\\a\\.', 'S')", refused("tree\\a\\.")},
        {"cd tree; [s, m, id] = rmdir('..', 's'); cd ..; {s, id}",
         "{false, 'KORVEX:RMDIR:DotOrDotDot'}"},
        {"rmdir('tree/a/.')", "true"},
        {"rmdir('tree/link/../target/', 's')", "true"},
    });
    EXPECT_EQ(tree(), (Names{"outside/keep", "tree/b/f", "tree/link"}));
}

TEST_F(Folders, AFolderLeavesThePathOnceItIsRemoved) {
    create({"d/tools/f"});
    link("alias", "d/tools");
    const auto onPath = testing::Contains(fullName("d/tools"));
    expectCases({
        {"addpath('d/tools'); rmdir('d/tools')", "false"},
        {"rmdir('alias', 's')", "true"},
    });
    EXPECT_THAT(kpGetPathDirs(), onPath);
    expectCases({{"rmdir('d', 's')", warns("KORVEX:RMDIR:RemovedFromPath", "true")}});
    EXPECT_THAT(kpGetPathDirs(), testing::Not(onPath));
}

// Another user puts a link to a folder of the path in the place of a folder of the tree once it
// is emptied: the link goes, and the folder it leads to stays on the path.
TEST_F(Folders, ALinkInPlaceOfAnEmptiedFolderTakesNothingOffThePath) {
    create({"d/sub/f0", "tools/"});
    handOver({"d"});
    const auto onPath = testing::Contains(fullName("tools"));
    run("addpath('tools')");
    beforeChangeOf("f0", "mv d/sub d/moved && ln -s ../tools d/sub");
    expectCases({{"rmdir('d', 's')", raises("KORVEX:RMDIR:SomeDirectoriesNotRemoved")}});
    if (!ranBetween()) GTEST_SKIP() << skipped_;
    EXPECT_THAT(kpGetPathDirs(), onPath);
    EXPECT_EQ(tree("d"), Names{"moved/"});
}

// A tree as deep as names can tell goes whole, and at once: no folder's name is resolved again
// from the top.
TEST_F(Folders, ADeepTreeIsRemovedWhole) {
    makeChain("deep", 1500);
    expectCases({{"rmdir('deep', 's')", "true"}});
    EXPECT_FALSE(fs::exists(folder() / "deep"));
}

}  // namespace
}  // namespace korvex::test
