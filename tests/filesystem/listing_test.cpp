// cd, dir and dircategories.
#include <utime.h>

#include "file_system_test.h"

namespace korvex::test {
namespace {

class Listing : public FileSystemTest {
protected:
    Listing() { assign("here", here); }

    const std::string here = fs::canonical(folder());
};

TEST_F(Listing, CdShowsAndChangesTheFolder) {
    create({"d/f"});
    expectCases({
        {"cd", prints("\n" + here + "\n\n")},
        {"old = cd('d'); {old, cd}", "{here, [here '/d']}"},
        {"setenv('HOME', here); cd('~')", prints("")},
        {"cd('~/d/f')", raises("KORVEX:cd:NonExistentDirectory",
                               "Cannot CD to " + here + "/d/f (Not a directory).")},
        {"cd(1)", raises("KORVEX:stringExpected")},
        {"cd", "here"},
    });
}

TEST_F(Listing, DirPrintsColumns) {
    create({"d/b.k", "d/Z", "wide/a", "wide/b", "wide/" + std::string(30, 'c')});
    const auto padded = [](std::string name) { return name.append(32 - name.size(), ' '); };
    expectCases({
        {"dir d", prints("\n.    ..   Z    b.k  \n\n")},
        {"dir d/b.k", prints("\nb.k  \n\n")},
        {"dir wide", prints("\n" + padded(".") + padded("b") + "\n" + padded("..") +
                            padded(std::string(30, 'c')) + "\n" + padded("a") + "\n\n")},
        {"dir('%s*')", prints("%s* not found.\n")},
        {"dir('')", prints("'' not found.\n")},
        {"dir({})", raises("KORVEX:dir:invalidInputType", "for 'cell' inputs")},
        {"dir(char(97 * ones(1, 4096)))", raises("KORVEX:dir:pathnameTooLong")},
    });
}

TEST_F(Listing, DirReturnsRecords) {
    create({"d/a.k", "d/old", "d/sub/", "~"});
    link("dangling", "nowhere");
    const utimbuf dated{.modtime = 1'000'000'000}, undated{};
    ASSERT_TRUE(utime("d/a.k", &dated) == 0 && utime("d/old", &undated) == 0);
    run("setenv('TZ', 'UTC');");
    expectCases({
        {"a = dir('d/*.k'); a",
         "struct('name', 'a.k', 'date', '09-Sep-2001 01:46:40', 'bytes', 5, "
         "'isdir', false, 'datenum', datenumka([2001 9 9 1 46 40]))"},
        {"dir('d/a.k')", "a"},
        {"dir('d/old')",
         "struct('name', 'old', 'date', '', 'bytes', [], 'isdir', false, 'datenum', [])"},
        {"d = dir('d/'); {size(d), d(2).name, d(3), d(5).isdir}", "{[5 1], '..', a, true}"},
        {"d = dir; {d(end).name, d(end).bytes}", "{'~', 1}"},
        {"d = dir('dangling'); {d.bytes, d.isdir}", "{7, false}"},
        {"{size(dir('none')), size(dir('')), numel(fieldnames(dir('d/a.k/')))}",
         "{[0 1], [0 1], 5}"},
    });
}

TEST_F(Listing, DircategoriesSortsAFolderIntoCategories) {
    create({"d/de.k", "d/Abc.k", "d/_no.k", "d/no.1.k", "d/a.b.wkd", "d/@cls/", "d/+pkg/"});
    const std::string in = " directory " + here + "/d\n\n";
    expectCases({
        {"dircategories d",
         prints("\nK-files in" + in + "Abc    de     \n\nWKD-files in" + in + "a.b      \n" +
                "\nClasses in" + in + "cls  \n\nPackages in" + in + "pkg  \n\n")},
        {"dircategories('d', 'none', 'd/de.k')",
         "struct('path', [here '/d'], 'k', {{'Abc.k'; 'de.k'}}, 'wkd', {{'a.b.wkd'}}, "
         "'plx', {cell(0, 1)}, 'bdg', {cell(0, 1)}, 'w', {cell(0, 1)}, 'classes', {{'cls'}}, "
         "'packages', {{'pkg'}})"},
        {"dircategories none", prints("none not found.\n")},
        {"dircategories(1)", raises("KORVEX:stringExpected")},
        {"size(dircategories('-caseinsensitive'))", "[0 1]"},
        {"cd d; dircategories", printsPart("\nK-files in the current" + in)},
    });
}

TEST_F(Listing, DircategoriesPassesOverTheCurrentFolder) {
    create({"hh/a1.k", "hh/private/b.k"});
    run("addpath([cd '/hh']); cd('hh');");
    expectCases({
        {"size(dircategories('hh'))", "[0 1]"},
        {"dircategories hh", prints("hh not found.\n")},
        {"w = dircategories('private'); w.k", "{'b.k'}"},
        {"w = dircategories; w.k", "{'a1.k'}"},
    });
}

TEST_F(Listing, DircategoriesFindsEachFolderOfANameOnce) {
    create({"a/tools/private/", "tools/", "private/", "shut/f.k"});
    run("addpath('a/tools');");
    expectCases({
        {"w = dircategories('tools'); {size(w), w(1).path, w(2).path}",
         "{[2 1], [here '/a/tools'], [here '/tools']}"},
        {"size(dircategories('TOOLS'))", "[0 1]"},
        {"size(dircategories('TOOLS', '-CaseInsensitive'))", "[1 1]"},
        {"addpath('tools'); size(dircategories('tools'))", "[2 1]"},
        {"w = dircategories('private'); {size(w), w.path}", "{[1 1], [here '/private']}"},
        {"w = dircategories([here '/a']); w.path", "[here '/a']"},
    });
    setMode("shut", 0311);
    expectCasesUnprivileged({{"w = dircategories('shut'); w.k", "cell(0, 1)"}});
    setMode("shut", 0755);
}

}  // namespace
}  // namespace korvex::test
