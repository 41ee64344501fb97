// help and lookfor.

#include "dispatcher/slot_names.h"
#include "path_test.h"

namespace korvex::test {
namespace {

/// A line of a listing; `link` stands for the name where that is a hyperlink.
std::string row(const std::string& name, const std::string& text, const std::string& link = "") {
    const std::string padding(name.size() < 30 ? 30 - name.size() : 0, ' ');
    return (link.empty() ? name : link) + padding + " - " + text + "\n";
}

std::string linkedRow(const std::string& command, const std::string& name,
                      const std::string& text) {
    return row(name, text, "<a href=\"korvex:" + command + " " + name + "\">" + name + "</a>");
}

class Help : public PathTest {
protected:
    Help() {
        writeFiles({
            {"box/graphics/Contents.k", "% Drawing things.\n%   plot - Draws.\n"},
            {"box/graphics/plot.k",
             "function plot(x)\n%PLOT  Draws a Line.\n% A line anew.\n\n% No.\n"},
            {"box/graphics/private/scale.k", "% scale - Scales a line.\n"},
            {"box/tools/saw.k", "%% SAW Cuts."},
            {"box/tools/mute.k", "function mute\n"},
            {"box/tools/ops.k", "% Operators.\n"},
            {"box/tools/@shape/shape.k", "% SHAPE Makes a shape.\n"},
            {"box/tools/@cell/plot.k", "% PLOT Draws cells.\n"},
            {"box/tools/@cell/ce.k", "% CE Of cells.\n"},
            {"box/tools/@char/ce.k", "% CE Of text.\n"},
            {"box/tools/@double/ce.k", "function ce\n"},
            {"box/tools/+net/+web/get.k", "% GET Fetches.\n"},
            {"box/tools/+net/+web/@url/url.k", "% URL An address.\n"},
            {"box/blank/Contents.k", ""},
            {"box/data/numbers.txt", ""},
        });
        setPath({"box/graphics", "box/tools", "box/blank", "box/data"});
    }

    void expectHelp(std::initializer_list<std::pair<std::string, std::string>> cases) {
        for (const auto& [arguments, text] : cases) {
            EXPECT_EQ(textOf("help(" + arguments + ")"), text) << arguments;
        }
    }

private:
    EnvironmentSetting language_{"LC_ALL", "C"};
};

TEST_F(Help, FindsTheCommentBlockOfAFile) {
    const std::string longLine(5000, 'x');
    const std::pair<std::string, std::string> cases[] = {
        {"\n  \n  % One\n%\n%Two\nfunction f\n% Three\n", "  One\n \n Two\n"},
        {"function f(a, ...\n  b, ...\n  c)\n\n% Help\n", "  Help\n"},
        {"function f % ...\nx = 1\n% Late\n", ""},
        {"x = 'a'\n% Late\n", ""},
        {"%\n% \n%% Title\n%% More\n", "  Title\n % More\n"},
        {"\xEF\xBB\xBF% 100%s\r\n% b\r% c", "  100%s\n  b\n  c"},
        {"%" + longLine + "\n", " " + longLine + "\n"},
        {"function f ...", ""},
        {"", ""},
    };
    for (const auto& [source, text] : cases) {
        writeFile("f.k", source);
        EXPECT_EQ(textOf("help('f')"), text) << source;
        EXPECT_EQ(numberOf("help('f.k', '-justChecking')"), !text.empty()) << source;
    }
}

TEST_F(Help, ResolvesTopics) {
    expectHelp({
        {"'SAW', 'ignored'", "  SAW Cuts."},
        {"'saw.k'", "  SAW Cuts."},
        {"'tools/saw'", "  SAW Cuts."},
        {"'saw', '=='", "  Operators.\n"},
        {"'cell/plot'", "  PLOT Draws cells.\n"},
        {"'shape'", "  SHAPE Makes a shape.\n"},
        {"'net.web.get'", "  GET Fetches.\n"},
        {"'scale'", ""},
        {"'nothing'", ""},
        {"'/dev/zero'", ""},
    });
    ASSERT_FALSE(kpSetCWDName("box/graphics"));
    expectHelp({
        {"'scale'", "  scale - Scales a line.\n"},
        {"'private'", "Contents of private:\n\n" + row("scale", "Scales a line.")},
        // The current folder is not shown by its name, although it is also on the path.
        {"'graphics'", ""},
    });
}

TEST_F(Help, DescribesFolders) {
    const std::string toolRows =
        row("shape", "Makes a shape.") + row("ops", "Operators.") + row("saw", "Cuts.");
    writeFiles({{"graphics.k", "% The function.\n"}, {"+docs/Contents.k", "% Described.\n"}});
    expectHelp({
        {"", "HELP topics:\n\n" + row("box/graphics", "Drawing things.") +
                 row("box/tools", "(No table of contents file)")},
        {"'tools'", "Contents of tools:\n\n" + toolRows},
        {"'blank'", ""},
        {"'data'", ""},
        {"'private'", ""},
        {"'docs'", "  Described.\n"},
        {"'graphics'",
         "  Drawing things.\n    plot - Draws.\n\n\ngraphics is both a directory and a "
         "function.\n\n  The function.\n"},
        {"'net.web', '-hotlink', 'doc'",
         "Contents of net.web:\n\n" + row("url", "An address.") + row("get", "Fetches.")},
        {"'@cell'", "cell methods:\n\n" + row("ce", "Of cells.") + row("plot", "Draws cells.")},
    });
    expectCases({
        {"[t, listed] = help('tools', '-hotlink', 'doc'); listed", "true"},
        {"[t, listed] = help('graphics', '-hotlink', 'doc'); listed", "false"},
        {"[t, listed] = help('tools'); listed", "false"},
    });
}

TEST_F(Help, AddsOverloads) {
    expectHelp({
        {"'plot'",
         " PLOT  Draws a Line.\n  A line anew.\n\n    Overloaded methods:\n       cell/plot\n"},
        {"'ce', '-hotlink', 'doc'",
         " --- help for cell/ce ---\n\n  CE Of cells.\n\n    Overloaded methods:\n"
         "       <a href=\"korvex:doc char/ce\">char/ce</a>\n"},
    });
}

TEST_F(Help, DescribesMethodsOfTheClassSystem) {
    // Without a file, the document of the builtins describes a method.
    const std::string documented = textOf("help('values')");
    EXPECT_TRUE(documented.starts_with("  keys(m), values(m [, keyCell]): ")) << documented;
    writeFiles({
        {"+containers/Map.k", "function Map\n% A map.\nfunction k = keys(m)\n% Its keys.\n"},
        {"@inputParser/parse.k", "% Parses.\n"},
    });
    expectHelp({
        {"'keys'", " --- help for containers.Map/keys ---\n\n  Its keys.\n"},
        {"'parse'", " --- help for inputParser/parse ---\n\n  Parses.\n"},
        {"'containers.Map'", "  A map.\n"},
        {"'values'", documented},
    });
}

TEST_F(Help, FindsSubfunctions) {
    // The search must get past an output list that is almost well formed.
    std::string unfinished = "function [a";
    for (int i = 0; i < 40; ++i) unfinished += "  a";
    writeFile("main.k", "function main\n% Main.\n" + unfinished +
                            "\nfunction [a b, c] = ...\n  split (x, y) % note\n\n% Splits.\n"
                            "function bare\nx = 1;\n% Late.\n");
    expectHelp({
        {"'main>split'", "  Splits.\n"},
        {"'main>Split'", ""},
        {"'main>bare'", ""},
        {"'main>'", ""},
    });
    expectCases({
        {"help('-justChecking', 'main>split')", "true"},
        {"help('-justChecking', 'main>bare')", "false"},
    });
}

TEST_F(Help, PrefersTheUsersLanguage) {
    writeFile("box/tools/de/saw.k", "% Sägt.\n");
    const EnvironmentSetting german("LC_ALL", "de_DE.UTF-8");
    expectHelp({{"'saw'", "  Sägt.\n"}, {"'ops'", "  Operators.\n"}});
}

TEST_F(Help, NoFileNameChangesTheCommandOfItsLink) {
    const std::string longName(240, 'n'), command(300, 'c');
    const std::array<std::string, 3> cases[] = {
        {"a;quit", "('a;quit')", "a;quit"},
        {"it's", "('it''s')", "it's"},
        {"\"><b>&", "('&quot;&gt;&lt;b&gt;&amp;')", "&quot;&gt;&lt;b&gt;&amp;"},
        {"a\nquit", "('a?quit')", "a?quit"},
        {longName, " " + longName, longName},
    };
    setPath({"box/data"});
    for (const auto& [name, argument, label] : cases) {
        writeFile("box/data/" + name + ".k", "% Text.\n");
        const std::string link = "<a href=\"korvex:" + command + argument + "\">" + label + "</a>";
        expectHelp({{"'data', '-hotlink', '" + command + "'",
                     "Contents of data:\n\n" + row(name, "Text.", link)}});
        std::filesystem::remove("box/data/" + name + ".k");
    }
}

TEST_F(Help, LookforSearchesHelpTexts) {
    const std::string longWord(400, 'w');
    writeFiles({{"contents/listcontents.k", "% Shows a line.\n"}, {"long.k", "% " + longWord}});
    setPath({"contents"});
    expectCases({
        {"lookfor 'A LINE'", prints(linkedRow("help", "plot", "Draws a Line.") +
                                    linkedRow("help", "listcontents", "Shows a line."))},
        {"lookfor saw", prints(linkedRow("help", "saw", "Cuts."))},
        {"lookfor fetches", prints(linkedRow("help", "get", "Fetches."))},
        {"lookfor -all 'a line'", prints("plot: Draws a Line.\nplot:  A line anew.\n\n"
                                         "listcontents: Shows a line.\n\n")},
        {"lookfor anew /all", prints("plot:  A line anew.\n\n")},
        {"lookfor Anew", prints("Anew not found.\n")},
        {"lookfor things", prints("things not found.\n")},
        {"lookfor " + longWord, prints(linkedRow("help", "long", longWord))},
        {"lookfor -all", prints("")},
    });
}

/// No folder of the path describes the names of builtins here.
using BuiltinHelp = KTest;

TEST_F(BuiltinHelp, DescribesEachBuiltinByItsEntriesInTheDocument) {
    std::vector<std::string_view> names;
    for (const auto& [slot, name] : dispatcher::slotNames) names.push_back(name);
    for (const auto& [slot, name, firstArgument] : dispatcher::slotsByClass) names.push_back(name);
    for (const std::string_view name : names) {
        const std::string help = textOf("help(" + literal(name) + ")");
        EXPECT_TRUE(help.starts_with("  ") && help.find(name) != help.npos) << name << help;
    }
    const std::string trimming =
        "  strtrim(text), deblank(text): remove white space at both ends, or white\n"
        "  space and NULs at the end; also in cells.\n";
    expectCases({
        {"help deblank", prints(trimming)},
        {"x = help('deblank');", prints("")},
        {"x", literal(trimming)},
        {"[x, listed] = help('deblank'); listed", "false"},
        {"help('deblank.k', '-justChecking')", "false"},
        {"help nothing", prints("nothing not found.\n")},
        {"help deblank ==", prints("== not found.\n")},
        {"x = help('nothing'); x", "''"},
        {"t = help('inputParser'); [t(1:19), t(end - 19:end - 1)]",
         "'  p = inputParser: independent parser.'"},
        {"help isKey", prints("  isKey(m, key), remove(m, key): for one key or a cell of keys.\n")},
        // A method by the name that which gives it, or as a class folder's help names it.
        {"help containers.Map.isKey",
         prints("  isKey(m, key), remove(m, key): for one key or a cell of keys.\n")},
        {"isequal(help('containers.Map/isKey'), help('isKey'))", "true"},
        {"t = help('inputParser.parse'); t(1:10)", "'  p.parse('"},
        {"help containers.Map.parse", prints("containers.Map.parse not found.\n")},
        {"help nothing.isKey", prints("nothing.isKey not found.\n")},
        {"help isempty", prints("isempty is a built-in function.\n")},
        {"help size", prints("size is a built-in function.\n")},
        {"x = help('isempty'); x", "''"},
    });
    writeFile("deblank.k", "% DEBLANK  Mine.\n");
    expectCases({{"help deblank", prints("  DEBLANK  Mine.\n")}});
}

TEST_F(BuiltinHelp, LookforAlsoSearchesTheBuiltins) {
    const std::string trimming =
        "strtrim(text), deblank(text): remove white space at both ends, or "
        "white space and NULs at the end; also in cells.";
    writeFile("spaces.k", "% SPACES  Counts white space.\n");
    expectCases({
        {"lookfor 'WHITE SPACE'",
         prints(linkedRow("help", "spaces", "Counts white space.") +
                linkedRow("help", "deblank", trimming) + linkedRow("help", "strtrim", trimming))},
        {"lookfor NULs -all", prints("deblank: " + trimming + "\n\nstrtrim: " + trimming + "\n\n")},
        {"lookfor 'counts white'", prints(linkedRow("help", "spaces", "Counts white space."))},
        {"lookfor uniformvalues", printsPart(">containers.Map</a>                 - m = ")},
        {"lookfor nothingatall", prints("nothingatall not found.\n")},
    });
}

TEST_F(Help, ChecksArguments) {
    expectCases({
        {"help(1)", raises("KORVEX:invalidOption")},
        {"help a b c d", raises("KORVEX:maxrhs")},
        {"lookfor a b", raises("KORVEX:invalidOption")},
        {"lookfor(1)", raises("KORVEX:stringExpected")},
        {"x = lookfor('a')", raises("KORVEX:maxlhs")},
        {"feature('SearchXCDClassesForHelp')", "0"},
    });
}

}  // namespace
}  // namespace korvex::test
