// delete, and the recycle folder. That lasts as long as its process, so each test has a korvex.
#include <ctime>

#include <gmock/gmock.h>

#include "file_system_test.h"

namespace korvex::test {
namespace {

using testing::HasSubstr;

class Delete : public FileSystemTest {
protected:
    /// Runs the code with recycling on and TMP below the test's folder. Returns the warnings.
    static std::string recycle(const std::string& code) {
        const auto result =
            runKorvex({"-e", "setenv('TMP', [cd '/t m''p']); recycle('on'); " + code});
        EXPECT_EQ(result.status, 0) << result.errors;
        return result.errors;
    }

    std::string recycleFolder() const {
        for (const auto& entry : fs::directory_iterator(folder() / "t m'p")) {
            if (!entry.is_symlink()) return entry.path();
        }
        return "none";
    }
};

TEST_F(Delete, GoesOnAfterAProblemWithOneName) {
    create({"a", "b", "d/x.k", "d/y.k/", "d/z.k", "d/kept", "first"});
    link("dangling", "nowhere");
    expectCases({
        {"delete('a', 'none', 'b', 'dangling')", warns("KORVEX:DELETE:FileNotFound")},
        {"delete('')", warns("KORVEX:DELETE:FileNotFound")},
        {"lastwarn(''); delete('none*', 'd/.*'); lastwarn", "''"},
        {"delete('first', char(97 * ones(1, 4096)))", raises("KORVEX:DELETE:pathnameTooLong")},
        {"delete(1)", raises("KORVEX:stringExpected")},
        {"s = delete('d/kept')", raises("KORVEX:maxlhs")},
    });
    EXPECT_THAT(errorOutputOf("delete d"), HasSubstr("'d' is a directory.  Use rmdir"));
    EXPECT_THAT(errorOutputOf("delete d/*.k"),
                HasSubstr(fullName("d/y.k' is a directory. Use rmdir")));
    setMode("d", 0555);
    expectCasesUnprivileged({{"delete d/kept", warns("KORVEX:DELETE:Permission")}});
    setMode("d", 0755);
    EXPECT_EQ(tree(), (Names{"d/kept", "d/y.k/"}));
}

TEST_F(Delete, TouchesNothingOutsideThePattern) {
    create({"outside", "ab/f"});
    for (const std::string& name : patternLikeNames) create({"a*/" + name});
    link("a*/toFile", "../outside");
    run("cd('a*'); delete('*')");
    EXPECT_EQ(tree(), (Names{"a*/", "ab/f", "outside"}));
}

// Another user puts a link to a folder outside in the place of the folder, once the first of its
// files is gone.
TEST_F(Delete, TheFilesGoFromTheFolderThatWasListed) {
    create({"d/f0", "d/f1", "d/f2", "outside/f1", "outside/f2"});
    handOver({"d"});
    beforeChangeOf("f0", "mv d listed && ln -s outside d");
    run("delete('d/*')");
    if (!ranBetween()) GTEST_SKIP() << skipped_;
    EXPECT_EQ(tree("outside"), (Names{"f1", "f2"}));
    EXPECT_EQ(tree("listed"), Names{});
}

TEST_F(Delete, AFunctionIsGoneWithItsFile) {
    writeFile("f.k", "function y = f()\ny = 1;\n");
    expectCases({{"x = f(); delete f.k; f()", raises("KORVEX:undefinedName")}});
}

TEST_F(Delete, RecyclingKeepsEveryFileUnderItsName) {
    Names names{"n.txt", ".rc"};
    names.insert(std::begin(hostileNames), std::end(hostileNames));
    names.insert(std::begin(patternLikeNames), std::end(patternLikeNames));
    for (const std::string& name : names) create({"d/" + name});
    create({"e/n.txt", "e/.rc", "n.txt"});

    EXPECT_EQ(recycle("delete('d/*', 'e/*'); delete n.txt"), "");
    const std::string bin = recycleFolder();
    EXPECT_THAT(bin, testing::ContainsRegex("/KORVEX_Files_..-...-...._.._.._..$"));
    EXPECT_EQ(modeOf(bin), 0700U);
    names.insert({"n_2.txt", "n_3.txt", ".rc_2"});
    EXPECT_EQ(tree(bin), names);
    EXPECT_EQ(readFile(bin + "/n.txt") + ' ' + readFile(bin + "/n_2.txt"), "d/n.txt e/n.txt");
    EXPECT_EQ(tree().size(), names.size() + 2);  // Besides those, only the two empty folders.
}

TEST_F(Delete, ALinkInPlaceOfTheRecycleFolderIsNotUsed) {
    create({"secret", "trap/", "t m'p/"});
    for (std::time_t time = std::time(nullptr), end = time + 60; time < end; ++time) {
        char name[64];
        std::strftime(name, sizeof name, "t m'p/KORVEX_Files_%d-%b-%Y_%H_%M_%S", localtime(&time));
        link(name, "../trap");
    }
    EXPECT_EQ(recycle("delete secret"), "");
    EXPECT_EQ(tree("trap"), Names{});
    EXPECT_EQ(tree(recycleFolder()), Names{"secret"});
}

TEST_F(Delete, AFileThatCannotBeRecycledStaysWithAWarning) {
    create({"f", "t m'p"});
    EXPECT_THAT(recycle("delete f"),
                AllOf(HasSubstr("Error Creating recycle directory: " + fullName("t m'p/KORVEX_")),
                      HasSubstr("Not a directory."), HasSubstr("Move file failure: ")));
    EXPECT_EQ(readFile("f"), "f");

    // On a full disk nothing of the copy is left, and the file stays where it was.
    fs::remove(folder() / "t m'p");
    writeFile("big", std::string(std::size_t{1} << 18, 'x'));
    const bool staged = onSmallDisk("t m'p", 64, [&] {
        EXPECT_THAT(recycle("delete big f"),
                    AllOf(HasSubstr("Move file failure: " + fullName("t m'p/KORVEX_")),
                          HasSubstr("/big: No space left on device.")));
        EXPECT_EQ(tree("t m'p").size(), 1U);
        EXPECT_THAT(*tree("t m'p").begin(), testing::EndsWith("/f"));
    });
    if (!staged) GTEST_SKIP() << skipped_;
    EXPECT_EQ(fs::file_size(folder() / "big"), std::size_t{1} << 18);
    EXPECT_FALSE(fs::exists(folder() / "f"));
}

// As above, with recycling on: on one device the files are renamed into the recycle folder, and
// across devices copied there and then removed, always from the folder that was listed.
TEST_F(Delete, RecyclingTakesTheFilesFromTheFolderThatWasListed) {
    if (!runAsOrdinaryUser("true")) GTEST_SKIP() << skipped_;
    const char* temporary = std::getenv("TMP");
    const std::optional<std::string> saved =
        temporary ? std::optional<std::string>(temporary) : std::nullopt;
    const auto recycleListed = [&](const std::string& bin) {
        create({"d/f0", "d/f1", "d/f2", "outside/f1", "outside/f2"});
        handOver({"d"});
        beforeChangeOf("f0", "mv d listed && ln -s outside d");
        run("setenv('TMP', '" + fullName(bin) + "'); recycle('on'); delete('d/*')");
        EXPECT_TRUE(ranBetween()) << bin;
        EXPECT_EQ(tree("outside"), (Names{"f1", "f2"})) << bin;
        EXPECT_EQ(tree("listed"), Names{}) << bin;
        Names recycled;
        for (const std::string& name : tree(bin)) recycled.insert(fs::path(name).filename());
        EXPECT_EQ(recycled, (Names{"f0", "f1", "f2"})) << bin;
        EXPECT_EQ(tree(bin).size(), 3U) << bin;
        for (const char* name : {"d", "listed", "outside"}) fs::remove_all(folder() / name);
    };
    // In a process of its own, which then forgets the recycle folder on the small disk.
    const bool across = onSmallDisk("small", 1024, [&] { recycleListed("small"); });
    recycleListed("same");
    if (saved) {
        setenv("TMP", saved->c_str(), 1);
    } else {
        unsetenv("TMP");
    }
    if (!across) GTEST_SKIP() << "Only on one device: " << skipped_;
}

}  // namespace
}  // namespace korvex::test
