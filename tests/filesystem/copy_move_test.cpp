// copyfile and movefile, and the answer that all five file manipulators give.
#include "file_system_test.h"

namespace korvex::test {
namespace {

using CopyMove = FileSystemTest;

// The cases share one folder, so what an earlier call leaves behind counts for the later ones and
// for the tree at the end. Calls that ask for outputs get a bad name back as status, message and
// identifier, but a value that is no string, or an unknown option, is raised even then.
TEST_F(CopyMove, AnswersWithAStatusOrAnError) {
    create({"a", "d/f"});
    run("long = char(97 * ones(1, 4353));");
    // Three spellings of one file count as the same. A missing destination means the current
    // folder, separators and dots are resolved first ('d\.\f' and 'd//f/' are both d/f), and a
    // destination that is a folder stands for the entry of that name in it.
    const auto same = raises("KORVEX:COPYFILE:SourceAndDestinationSame");
    expectCases({
        {"[s, m, id] = copyfile('a', 'b'); {s, m, id}", "{true, '', ''}"},
        {"copyfile('a', 'b')", prints("")},
        {"[s, m, id] = movefile('', 'b'); {s, m, id}",
         "{false, 'All arguments must be one-dimensional strings.', "
         "'KORVEX:MOVEFILE:IllegalName'}"},
        {"copyfile('a', ['b'; 'c'])", raises("KORVEX:COPYFILE:IllegalName")},
        {"s = copyfile(1)", raises("KORVEX:stringExpected")},
        {"s = movefile('a', 'b', 'force')", raises("KORVEX:COPYFILE:InvalidOption", "'force'")},
        {"copyfile(char(0), 'b')", raises("KORVEX:COPYFILE:SourceArgumentIsEmpty")},
        {"copyfile(long, 'b')", raises("KORVEX:COPYFILE:PATH_MAX")},
        {"movefile('a', long)", raises("KORVEX:MOVEFILE:PATH_MAX")},
        {"copyfile('a')", same},
        {"copyfile('d\\.\\f', 'd//f/')", same},
        {"copyfile('d/f', 'd')", same},
        {"movefile('100%s', 'b')", raises("KORVEX:MOVEFILE:OSError", "100%s")},
        {"copyfile('none*', 'new')", raises("KORVEX:COPYFILE:OSError", "none*")},
        // The copy of the folder would be in what it copies, again and again.
        {"[s, m] = copyfile('d', 'd/g'); {s, m(end - 41:end)}",
         "{false, '/d: a folder can not be copied into itself'}"},
        {"mkdir('d/g'); [s, m] = copyfile('d', 'd/g'); {s, m(end - 43:end)}",
         "{false, '/d/g: a folder can not be copied into itself'}"},
    });
    // Here b comes from the first case. The last call fails when it reaches d/g, yet d/g/f stays,
    // because files that went into an existing folder are not taken back.
    EXPECT_EQ(tree(), (Names{"a", "b", "d/f", "d/g/f"}));
}

TEST_F(CopyMove, PutsFilesFoldersAndMatchesWhereTheyBelong) {
    const std::pair<std::string, Names> cases[] = {
        {"copyfile('d/a.k', 'out')", {"a.k"}},
        {"copyfile('d', 'out')", {".hidden", "a.k", "plain", "sub/b.k"}},
        {"copyfile('d/sub', 'out/new')", {"new/b.k"}},
        {"copyfile('empty', 'out')", {"empty/"}},
        {"copyfile('d/*.k', 'out/new')", {"new/a.k"}},
        {"copyfile('d/*.*', 'out')", {"a.k", "plain", "sub/b.k"}},
        {"copyfile('d/.*', 'out')", {".hidden"}},
        {"copyfile('*/s*/b.k', 'out')", {"b.k"}},
        {"cd out; copyfile('../d/a.k'); cd ..", {"a.k"}},
        {"movefile('d/sub', 'out')", {"sub/b.k"}},
        {"movefile('d/*', 'out/new')", {"new/a.k", "new/plain", "new/sub/b.k"}},
    };
    for (const auto& [code, expected] : cases) {
        // Emptying out and then creating everything again gives each call the same start, also
        // after a movefile that took parts of d away.
        fs::remove_all(folder() / "out");
        create({"d/a.k", "d/plain", "d/.hidden", "d/sub/b.k", "empty/", "out/"});
        run(code);
        EXPECT_EQ(tree("out"), expected) << code;
    }
    EXPECT_EQ(tree("d"), Names{".hidden"});
}

TEST_F(CopyMove, EveryCharacterOfANameStandsForItself) {
    create({"copy/", "moved/"});
    Names all;
    for (const std::string& name : hostileNames) {
        create({name});
        assign("name", name);
        // The copy has to come first, since the move takes the original away. The copy is given
        // its full new name, the move just a folder, so both ways of forming the destination are
        // tried.
        run("copyfile(name, ['copy/' name]); movefile(name, 'moved');");
        EXPECT_EQ(readFile("copy/" + name), name);
        all.insert({"copy/" + name, "moved/" + name});
    }
    // Comparing the whole folder also shows a stray file such as pwned, which a shell would make
    // from some of these names.
    EXPECT_EQ(tree(), all);
}

TEST_F(CopyMove, OnlyWhatWasTypedIsAPattern) {
    // The folder ab is a decoy: it matches a* when that name is read as a pattern. Likewise b\c
    // would become two levels if its backslash were taken for a separator.
    create({"a*/d/", "a*/f", "ab/f", "ab/g", "b\\c/f", "out/", "outside"});
    for (const std::string& name : patternLikeNames) create({"a*/d/" + name});
    const Names contents = tree("a*/d");

    run("cd('a*'); movefile('d/*', '../out'); movefile('d/.*', '../out'); movefile('f', 'x*');");
    EXPECT_EQ(tree("out"), contents);
    EXPECT_EQ(tree("a*"), (Names{"d/", "x*"}));
    assign("home", fullName("b\\c"));
    // The tilde is typed and gets expanded, but the backslash in the value it expands to must stay
    // part of a name.
    run("setenv('HOME', home); movefile('~/f', '~/g');");
    EXPECT_EQ(tree("b\\c"), Names{"g"});
    EXPECT_EQ(tree("ab"), (Names{"f", "g"}));
}

TEST_F(CopyMove, LongNamesAndLongListsArriveWhole) {
    std::string deep = "d";
    // Each level adds a slash and 250 quotes, so the name has 1 + 12 * 251 = 3013 characters. With
    // 30 files the full list of names comes to about 90,000 characters, and any quoting of the
    // quotes would make it longer still.
    for (int level = 0; level < 12; ++level) deep += '/' + std::string(250, '\'');
    Names names;
    for (int i = 0; i < 30; ++i) names.insert(std::to_string(i));
    for (const std::string& name : names) writeFile(fs::path(deep) / name, name);
    assign("deep", deep);
    run("movefile([deep '/*'], 'out')");
    EXPECT_EQ(tree("out"), names);
}

TEST_F(CopyMove, WriteProtectionHoldsUnlessForced) {
    create({"d/first", "d/sub/f", "out/sub/f", "locked/"});
    setMode("out/sub/f", 0444);
    setMode("locked", 0555);
    const auto readOnly = [&](const std::string& name) {
        return raises("KORVEX:COPYFILE:ReadOnly", fullName(name) + ".  Use the 'f' option");
    };
    // These refusals must hold for root too, whom the system itself would let write, so the
    // permission bits have to decide.
    expectCases({
        {"copyfile('d/first', 'out/sub/f')", readOnly("out/sub/f")},
        {"copyfile('d', 'out')", readOnly("out/sub/f")},
        {"copyfile('d/*.*', 'out')", readOnly("out/sub/f")},
        {"movefile('d/s*/f', 'out/sub')", raises("KORVEX:MOVEFILE:ReadOnly")},
        {"copyfile('d/first', 'locked')", readOnly("locked")},
        {"copyfile('d/first', 'locked/new')", readOnly("locked")},
    });
    // The file first is missing from out although two of the refused calls had it among their
    // sources: a refusal for one file leaves none of the others behind.
    EXPECT_EQ(tree("out"), Names{"sub/f"});
    EXPECT_EQ(readFile("out/sub/f"), "out/sub/f");

    // The option is accepted as 'f', 'F' or 'writable'. The last call fails because its source
    // does not exist, and the folder must be closed again after that as well.
    expectCases({
        {"copyfile('d', 'out', 'f')", "true"},
        {"movefile('d/first', 'locked', 'writable')", "true"},
        {"copyfile('none', 'locked', 'F')", "false"},
    });
    EXPECT_EQ(readFile("out/sub/f"), "d/sub/f");
    EXPECT_EQ(tree("locked"), Names{"first"});
    EXPECT_EQ(modeOf("locked"), 0555U);
    // Without write permission on the folder, an ordinary user could not remove the file in it.
    setMode("locked", 0755);
}

// Another user puts a link to a folder outside in the place of the forced folder while the move
// runs: the permissions given back are those of the folder that was opened up.
TEST_F(CopyMove, AForcedFolderIsOpenedUpAndClosedAgainItself) {
    create({"f", "locked/", "outside/"});
    setMode("outside", 0700);
    setMode("locked", 0555);
    handOver({"locked"});
    // By the time f itself is changed, locked has been opened up, so the swap falls between the
    // opening and the closing.
    beforeChangeOf("f", "mv locked opened && ln -s outside locked");
    expectCases({{"movefile('f', 'locked', 'f')", "true"}});
    if (!ranBetween()) GTEST_SKIP() << skipped_;
    EXPECT_EQ(modeOf("outside"), 0700U);
    EXPECT_EQ(modeOf("opened"), 0555U);
    EXPECT_EQ(tree("opened"), Names{"f"});
    setMode("opened", 0755);
}

// The link takes the forced folder's place just after it was opened up: what is moved and copied
// goes into that folder all the same, and nothing into the folder that the link leads to.
TEST_F(CopyMove, WhatIsForcedGoesIntoTheFolderThatWasOpenedUp) {
    for (const char* call : {"movefile('f', 'locked', 'f')", "copyfile('f', 'locked/new', 'f')",
                             "copyfile('d/*', 'locked/made', 'f')"}) {
        SCOPED_TRACE(call);
        // The round before left a link called locked. Removing it takes away the link and not the
        // folder it leads to.
        for (const auto& entry : fs::directory_iterator(folder())) fs::remove_all(entry);
        create({"f", "d/g", "locked/", "outside/"});
        setMode("outside", 0700);
        setMode("locked", 0555);
        handOver({"locked"});
        beforeChangeOf(".", "mv locked opened && ln -s outside locked");
        expectCases({{call, "true"}});
        if (!ranBetween()) GTEST_SKIP() << skipped_;
        EXPECT_EQ(tree("outside"), Names{});
        EXPECT_EQ(modeOf("outside"), 0700U);
        EXPECT_EQ(modeOf("opened"), 0555U);
        // The entry is f, new or made/g, depending on the call, so the number is compared and not
        // the name.
        EXPECT_EQ(tree("opened").size(), 1U);
        setMode("opened", 0755);
    }
}

// A link in the destination may lead anywhere. It is replaced, and its write permission, not
// that of its target, is the one that counts.
TEST_F(CopyMove, ALinkInTheDestinationIsReplacedNotWrittenThrough) {
    create({"tree/a.txt", "d/f", "d/sub/g", "e/sub/", "outside/f", "outside/g"});
    // The target is read-only, so copying over e/f without the force option succeeds only if the
    // link itself is judged.
    setMode("outside/f", 0444);
    link("tree/link", "../outside/f");
    link("e/f", "../outside/f");
    link("e/sub/g", "../../outside/g");
    expectCases({
        {"copyfile('tree/a.txt', 'tree/link')", "true"},
        {"copyfile('d', 'e')", "true"},
    });
    EXPECT_EQ(tree("outside"), (Names{"f", "g"}));
    EXPECT_EQ(readFile("outside/f"), "outside/f");
    EXPECT_EQ(readFile("outside/g"), "outside/g");
    // Reading the file would follow a link and could not tell the two apart, hence the separate
    // look at its type.
    EXPECT_FALSE(fs::is_symlink(folder() / "tree/link"));
    EXPECT_EQ(readFile("tree/link"), "tree/a.txt");
    EXPECT_FALSE(fs::is_symlink(folder() / "e/sub/g"));
    EXPECT_EQ(readFile("e/f"), "d/f");
    EXPECT_EQ(readFile("e/sub/g"), "d/sub/g");
}

// A disk that fills up midway leaves the old destination as it was, and no part of the copy.
TEST_F(CopyMove, AFullDiskLeavesTheDestinationAsItWas) {
    // This is 1 MiB, four times the 256 KiB of the small disk. The small file tree/a would fit, so
    // a folder copy can fail with a part already written.
    const std::string big(1 << 20, 'b');
    writeFile("big", big);
    writeFile("tree/big", big);
    create({"tree/a"});
    const bool ran = onSmallDisk("small", 256, [&] {
        // These are made inside the body because the mount hides whatever the folder held before,
        // and the child alone sees the disk. The checks of small belong in here for the same
        // reason.
        create({"small/old", "small/tree/kept"});
        setMode("small/old", 0640);
        const auto noRoom = [](const char* builtin) {
            return raises(std::string("KORVEX:") + builtin + ":OSError", "No space left on device");
        };
        expectCases({
            {"copyfile('big', 'small/old')", noRoom("COPYFILE")},
            {"movefile('big', 'small/old')", noRoom("MOVEFILE")},
            {"copyfile('tree', 'small/new')", noRoom("COPYFILE")},
            {"movefile('tree', 'small/new')", noRoom("MOVEFILE")},
            {"movefile('tree', 'small')", noRoom("MOVEFILE")},
        });
        EXPECT_EQ(readFile("small/old"), "small/old");
        EXPECT_EQ(modeOf("small/old"), 0640U);
        EXPECT_EQ(tree("small"), (Names{"old", "tree/kept"}));
        // A move that fails must not have removed any of its source.
        EXPECT_EQ(tree("tree"), (Names{"a", "big"}));
        EXPECT_EQ(readFile("big"), big);
    });
    if (!ran) GTEST_SKIP() << skipped_;
}

// Across devices a move is a copy, which keeps what the file had, and then a removal.
TEST_F(CopyMove, AMoveAcrossDevicesKeepsModeOwnerAndTimes) {
    create({"little", "pack/x", "pack/sub/y"});
    // Only root can give a file to somebody else. Other users keep their own, and the check of the
    // owner then shows little.
    const uid_t owner = geteuid() == 0 ? 65534 : geteuid();
    ASSERT_EQ(lchown((folder() / "little").c_str(), owner, static_cast<gid_t>(-1)), 0);
    // The mode is set after the owner, because a change of owner can clear the set-user-ID bit,
    // the leading 4 in 04604.
    setMode("little", 04604);
    setMode("pack/sub", 0750);
    // A time 100 hours back cannot be mistaken for the time at which the copy was made.
    const auto then = fs::last_write_time(folder() / "little") - std::chrono::hours(100);
    fs::last_write_time(folder() / "little", then);
    const bool ran = onSmallDisk("small", 1024, [&] {
        create({"small/old", "small/pack/"});
        expectCases({
            {"movefile('little', 'small/old')", "true"},
            {"movefile('pack', 'small')", "true"},
            {"copyfile('small/old', 'copied')", "true"},
        });
        for (const std::string name : {"small/old", "copied"}) {
            struct stat status {};
            ASSERT_EQ(stat((folder() / name).c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, 04604U) << name;
            EXPECT_EQ(status.st_uid, owner) << name;
            EXPECT_EQ(fs::last_write_time(folder() / name), then) << name;
            EXPECT_EQ(readFile(name), "little") << name;
        }
        EXPECT_EQ(tree("small/pack"), (Names{"x", "sub/y"}));
        EXPECT_EQ(modeOf("small/pack/sub"), 0750U);
        // That little and pack are absent shows the removal after the copy.
        EXPECT_EQ(tree(), (Names{"copied", "small/old", "small/pack/x", "small/pack/sub/y"}));
    });
    if (!ran) GTEST_SKIP() << skipped_;
}

TEST_F(CopyMove, AnUnreadableFolderIsAFailure) {
    create({"secret/f", "out/"});
    // Mode 0311 lets the owner enter the folder but not list it. Root could list it all the same,
    // so the case runs unprivileged.
    setMode("secret", 0311);
    expectCasesUnprivileged(
        {{"copyfile('secret', 'out')", raises("KORVEX:COPYFILE:OSError", "Permission denied")}});
    setMode("secret", 0755);

    // A copy that fails after a read-only folder leaves nothing of itself behind.
    create({"tree/a/f", "tree/b"});
    // The copy of tree/a is to be read-only as well, so clearing it away means opening it up
    // first. The unreadable tree/b is what makes the copy fail.
    setMode("tree/a", 0555);
    setMode("tree/b", 0);
    expectCasesUnprivileged({{"copyfile('tree', 'copy')", raises("KORVEX:COPYFILE:OSError")}});
    setMode("tree/a", 0755);
    EXPECT_EQ(tree(), (Names{"out/", "secret/f", "tree/a/f", "tree/b"}));
}

}  // namespace
}  // namespace korvex::test
