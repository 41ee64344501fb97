// The host's search path and file calls, for what the builtins' own tests do not reach.

#include <gmock/gmock.h>

#include "korvex/io.h"

#include "path_test.h"

namespace korvex::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;

using SearchPath = PathTest;

TEST_F(SearchPath, TakesNamesApart) {
    // The folder ends before the last run of slashes, which the changed name keeps, as `a.d//f`
    // shows. A qualified name takes in just the unbroken run of `+` and `@` folders at the end:
    // the plain folder `b` cuts `+a` off, leaving `p.c/m.v.k`.
    const std::array<std::string, 5> cases[] = {
        // name, folder, final component, with the extension ".x", qualified
        {"f.k", "", "f.k", "f.x", "f.k"},
        {"/f", "/", "f", "/f.x", "f"},
        {"a.d//f", "a.d", "f", "a.d//f.x", "f"},
        {"/a/+p/+q", "/a/+p", "+q", "/a/+p/+q.x", "p.q"},
        {"/+a/b/+p/@c/m.v.k", "/+a/b/+p/@c", "m.v.k", "/+a/b/+p/@c/m.v.x", "p.c/m.v.k"},
    };
    for (const auto& [path, folder, name, changed, qualified] : cases) {
        EXPECT_EQ(kpSeparatePathName(path).folder, folder);
        EXPECT_EQ(kpSeparatePathName(path).name, name);
        EXPECT_EQ(kpChangeFileExtension(path, ".x"), changed);
        EXPECT_EQ(kpQualifiedName(path), qualified);
    }
    // The `..` stays, because folding it as text would give another folder if `a` were a link.
    EXPECT_EQ(kpFullPath("./a//../b/."), rooted("$/a/../b"));
}

TEST_F(SearchPath, ExpandsOnlyALeadingTildeOfAKnownUser) {
    // The star has to come through as a plain character, not as a pattern to match against files.
    const EnvironmentSetting home("HOME", "/h*me");
    EXPECT_EQ(kpTildeExpansion("~"), "/h*me");
    EXPECT_EQ(kpTildeExpansion("~/a/~"), "/h*me/a/~");
    EXPECT_EQ(kpTildeExpansion("~no such user/a"), "~no such user/a");
    // The home folder of root differs between systems, so just its shape is checked.
    EXPECT_THAT(kpTildeExpansion("~root/a"), testing::MatchesRegex("/.*a"));
}

TEST_F(SearchPath, StartsFromTheEnvironment) {
    writeFiles({{"a/f.k", "function f\nfprintf('a')\n"}, {"b/f.k", "function f\nfprintf('b')\n"}});
    // The missing folder and the empty entry must do no harm, and the second `b` must not move
    // that folder behind `a`, or the output would be `a`.
    const EnvironmentSetting path("KORVEX_PATH", "missing::b:a:b");
    EXPECT_EQ(runKorvex({"-e", "f"}).output, "b");
}

TEST_F(SearchPath, KnowsAFolderUnderAnyNameAndAfterItsRemoval) {
    writeFiles({{"lib/+p/@c/private/f.k", ""}, {"lib/plain/@c/f.k", ""}});
    fs::create_directory_symlink("lib", "link");
    // Both spellings resolve to one folder, so the path gets a single entry under its real name.
    setPath({"link", "lib/../lib"});
    EXPECT_THAT(kpGetPathDirs(), ElementsAre(rooted("$/lib")));
    EXPECT_EQ(kpFindDirFullName("lib/+p/@c/private").type, DirType::Private);
    // The folder `plain` is neither on the path nor a package, so the class folder in it is not
    // known.
    EXPECT_EQ(kpFindDirFullName("lib/plain/@c").type, DirType::Unknown);
    fs::remove_all("lib");
    // With the folder gone, its name can no longer be resolved on disk, yet the entry must still
    // be found.
    EXPECT_TRUE(kpRemoveDir("lib"));
    EXPECT_THAT(kpGetPathDirs(), IsEmpty());
}

TEST_F(SearchPath, VisitsAFolderOnceDespiteLinkCycles) {
    writeFile("+p/f.k", "");
    // A link's target is relative to the folder that holds the link, so `+again` leads to `+p`
    // itself and `+up` to the test's folder. That leaves two real folders to count.
    fs::create_directory_symlink(".", "+p/+again");
    fs::create_directory_symlink("..", "+p/+up");
    setPath({"."});
    EXPECT_EQ(kpGetVisibleDirs("").size(), 2u);
}

TEST_F(SearchPath, ReportsChangesOfCodeButNotOfData) {
    writeFiles({{"f.k", ""}, {"data.txt", ""}});
    const auto before = kpGeneration();
    kpSetFullnameChanged(rooted("$/data.txt"));
    EXPECT_EQ(kpGeneration(), before);
    kpSetFullnameChanged(rooted("$/f.k"));
    EXPECT_NE(kpGeneration(), before);
}

TEST_F(SearchPath, ListsFoldersWithStarsOnlyInTheFinalComponent) {
    writeFiles({{"d*/b.k", ""}, {"d*/B.k", ""}, {"d*/[b].txt", ""}, {"dx/c.k", ""}});
    fs::create_symlink("nowhere", "d*/dangling");
    // The star in `d*` is literal, so `dx/c.k` stays out. Capitals sort first.
    EXPECT_THAT(ioGetDirList("d*/*.k"), ElementsAre("B.k", "b.k"));
    // Read as a character class, `[b]*` would match `b.k` instead.
    EXPECT_THAT(ioGetDirList("d*/[b]*"), ElementsAre("[b].txt"));
    EXPECT_THAT(ioGetDirList("d*/dangling"), ElementsAre("dangling"));
    EXPECT_THAT(ioGetDirList("dx/"), ElementsAre(".", "..", "c.k"));
    // The suffix keeps the zero byte in the string. A name cut there would list `dx`.
    EXPECT_THAT(ioGetDirList("dx\0y/*"s), IsEmpty());
}

TEST_F(SearchPath, OpensFilesOnThePathOnlyForReading) {
    writeFiles({{"lib/data", "kept"}, {"lib/log", "kept"}, {"data/inner", ""}});
    setPath({"lib"});
    // The folder `data` in the current folder is passed over for the file on the path, while
    // `./data` is not searched for and fails as a folder.
    EXPECT_EQ(ioFopenPathName("data", "rb").fullName, rooted("$/lib/data"));
    EXPECT_EQ(ioFopenPathName("./data", "rb").error, EISDIR);
    EXPECT_EQ(ioFopenPathName("./log", "rb").error, ENOENT);
    EXPECT_EQ(ioFopenPathName("log", "wb").fullName, rooted("$/log"));
    EXPECT_EQ(ioFopenPathName("lib/log\0.bak"s, "wb").error, ENOENT);
    // This catches both a write that went to the path and a name cut at its zero byte, as either
    // would have emptied the file.
    EXPECT_EQ(readFile("lib/log"), "kept");
}

}  // namespace
}  // namespace korvex::test
