// help and lookfor.

#include <set>

#include "dispatcher/slot_names.h"
#include "interpreter/builtin_entries.h"
#include "path_test.h"
#include "ut/hooks.h"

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
    // A path that holds "contents" in one of its three spellings is no help of its own.
    writeFiles({{"contents/listed.k", "% Shows a line.\n"},
                {"shown/CONTENTS.k", "% Shows a line.\n"},
                {"shown/ConTents.k", "% Shows a line.\n"},
                {"shown/oldcontents.k", "% Shows a line.\n"},
                {"long.k", "% " + longWord}});
    setPath({"contents", "shown"});
    const std::string fgets = linkedRow("help", "fgets", "Read a line from a file");
    expectCases({
        // The builtins come after the files.
        {"lookfor 'A LINE'", prints(linkedRow("help", "plot", "Draws a Line.") +
                                    linkedRow("help", "ConTents", "Shows a line.") + fgets)},
        {"lookfor saw", prints(linkedRow("help", "saw", "Cuts."))},
        {"lookfor fetches", prints(linkedRow("help", "get", "Fetches."))},
        {"lookfor -all 'a line'", prints("plot: Draws a Line.\nplot:  A line anew.\n\n"
                                         "ConTents: Shows a line.\n\n" +
                                         fgets)},
        {"lookfor anew /all", prints("plot:  A line anew.\n\n")},
        {"lookfor Anew", prints("Anew not found.\n")},
        {"lookfor things", prints("things not found.\n")},
        {"lookfor " + longWord, prints(linkedRow("help", "long", longWord))},
        {"lookfor -all", prints("")},
    });
}

/// No folder of the path describes the names of builtins here.
using BuiltinHelp = KTest;

/// Every name of a slot, and each class, has one entry that shows how it is called; and every
/// name that an entry gives is one of those.
TEST_F(BuiltinHelp, TheDocumentHasAnEntryForEachBuiltin) {
    std::set<std::string_view> names = {"containers.Map", "inputParser"};
    for (const auto& [slot, name] : dispatcher::slotNames) names.insert(name);
    for (const auto& [slot, name] : dispatcher::slotsWithOutput) names.insert(name);
    for (const auto& [slot, name, firstArgument] : dispatcher::slotsByClass) names.insert(name);

    const interpreter::BuiltinEntries& entries = interpreter::builtinEntries();
    for (const std::string_view name : names) {
        const interpreter::BuiltinEntry* entry = entries.of(name);
        ASSERT_TRUE(entry) << name;
        EXPECT_TRUE(entry->calls(name)) << name;
        EXPECT_FALSE(entry->description.empty()) << name;
        EXPECT_TRUE(textOf("help(" + literal(name) + ")").starts_with("  " + entry->names[0]))
            << name;
    }
    std::set<std::string_view> named;
    for (const interpreter::BuiltinEntry& entry : entries.all()) {
        for (const std::string& name : entry.names) {
            EXPECT_TRUE(names.contains(name)) << name;
            EXPECT_TRUE(named.insert(name).second) << name << " has two entries";
        }
    }
}

TEST_F(BuiltinHelp, ShowsTheWholeEntryAndItsFamilysText) {
    const std::string deblank =
        "  deblank - Remove white space and NULs from text's end\n"
        "\n"
        "  deblank(text): white space and NULs at the end; also in cells.\n";
    expectCases({
        {"help deblank", prints(deblank)},
        {"x = help('deblank');", prints("")},
        {"x", literal(deblank)},
        {"[x, listed] = help('deblank'); listed", "false"},
        {"help('deblank.k', '-justChecking')", "false"},
        // The bullets that follow the calling form, and what the family says about all of it.
        {"help textscan", printsPart("\n\n  Options: delimiter, MultipleDelimsAsOne, whitespace,")},
        {"help textscan", printsPart("\n\n  Files are read as UTF-8, from the present position;")},
        {"help fopen", printsPart("\n\n  Formats: native (n), little-endian (l), big-endian")},
        {"help fread", printsPart("\n\n  Precisions: uint8 (the default), int16, single,")},
        {"help fread", printsPart("\n\n  The identifiers 0, 1 and 2 are the command window's.")},
        {"t = help('fseek'); isempty(strfind(t, 'Permissions'))", "true"},
        {"help nothing", prints("nothing not found.\n")},
        {"help deblank ==", prints("== not found.\n")},
        {"x = help('nothing'); x", "''"},
        {"help inputParser", printsPart("  inputParser - Parse and check the arguments of a "
                                        "function\n\n  An inputParser is a handle:")},
        {"help inputParser", printsPart("\n\n  p.parse(inputs...): fills p.Results,")},
        {"help isKey", prints("  isKey(m, key), remove(m, key): for one key or a cell of keys.\n")},
        // A method by the name that which gives it, or as a class folder's help names it.
        {"help containers.Map.isKey",
         prints("  isKey(m, key), remove(m, key): for one key or a cell of keys.\n")},
        {"isequal(help('containers.Map/isKey'), help('isKey'))", "true"},
        {"t = help('inputParser.parse'); t(1:10)", "'  p.parse('"},
        {"help createCopy", prints("  p.createCopy(): an independent parser.\n")},
        {"help containers.Map.parse", prints("containers.Map.parse not found.\n")},
        {"help nothing.isKey", prints("nothing.isKey not found.\n")},
        {"help isempty", prints("isempty is a built-in function.\n")},
        {"help size", prints("size is a built-in function.\n")},
        {"x = help('isempty'); x", "''"},
    });
    writeFile("deblank.k", "% DEBLANK  Mine.\n");
    expectCases({{"help deblank", prints("  DEBLANK  Mine.\n")}});
}

std::string listed(const std::string& name, const std::string& description) {
    return linkedRow("help", name, description);
}

TEST_F(BuiltinHelp, LookforSearchesTheDescriptionsOfTheBuiltins) {
    writeFile("spaces.k", "% SPACES  Counts white space.\n");
    const std::string fread = listed("fread", "Read binary data from a file");
    expectCases({
        {"lookfor 'WHITE SPACE'",
         prints(linkedRow("help", "spaces", "Counts white space.") +
                listed("deblank", "Remove white space and NULs from text's end") +
                listed("isspace", "Whether each character is white space") +
                listed("strtrim", "Remove white space from both ends of text"))},
        {"lookfor 'counts white'", prints(linkedRow("help", "spaces", "Counts white space."))},
        {"lookfor FREAD", prints(fread)},
        // Only the whole entry holds a word that the description does not.
        {"lookfor delimiter", prints("delimiter not found.\n")},
        {"lookfor delimiter -all",
         prints(listed("textscan", "Read delimited columns from a file or a text"))},
        {"lookfor('/all', 'delimiter')",
         prints(listed("textscan", "Read delimited columns from a file or a text"))},
        {"lookfor uniformvalues -all",
         prints(listed("containers.Map", "A dictionary of values by text or number key"))},
        {"lookfor nothingatall", prints("nothingatall not found.\n")},
    });
    // The words that a user would search for find the builtins that do it.
    const std::pair<const char*, std::vector<const char*>> searches[] = {
        {"file", {"fread", "fwrite", "fclose", "fgets", "ftell", "textscan", "fprintf"}},
        {"pattern", {"regexp", "regexpi", "regexprep", "regexptranslate"}},
    };
    for (const auto& [word, names] : searches) {
        const std::string found = outputOf(std::string("lookfor ") + word);
        for (const char* name : names) {
            EXPECT_NE(found.find(">" + std::string(name) + "</a> "), found.npos)
                << word << ": " << name;
        }
    }
    EXPECT_NE(outputOf("lookfor file").find(fread), std::string::npos);
}

/// Tells the host that the window has so many columns.
class NarrowWindow final : public ut::Console {
public:
    explicit NarrowWindow(std::size_t columns) : next_(ut::console()), columns_(columns) {
        ut::setConsole(this);
    }
    NarrowWindow(const NarrowWindow&) = delete;
    ~NarrowWindow() override { ut::setConsole(&next_); }

    bool write(ut::Channel channel, std::string_view text) override {
        return next_.write(channel, text);
    }
    std::size_t wrapColumns() const override { return columns_; }

private:
    ut::Console& next_;
    std::size_t columns_;
};

TEST_F(BuiltinHelp, FitsTheWindow) {
    const NarrowWindow window(50);
    expectCases({
        {"lookfor fopen", prints(linkedRow("help", "fopen", "Open a file, or ask") +
                                 std::string(33, ' ') + "how one was opened\n")},
        {"help deblank", prints("  deblank - Remove white space and NULs from\n"
                                "  text's end\n"
                                "\n"
                                "  deblank(text): white space and NULs at the\n"
                                "  end; also in cells.\n")},
    });
}

// An entry reads as plain text: each bullet one paragraph, its lines joined by a blank, a link
// shown by its text, and every line as long as fits.
TEST_F(BuiltinHelp, ShowsEntriesAsPlainText) {
    const struct {
        std::size_t columns;
        const char* name;
        const char* text;
    } entries[] = {
        {80, "regexp",
         "  regexp, regexpi - Find the matches of a regular expression pattern\n"
         "\n"
         "  [start, end, tokenextents, match, tokens, names, split] = regexp(text,\n"
         "  pattern [, word ...]), regexpi(...): match a pattern; regexpi ignores case.\n"
         "  A word is an option, such as once, or the name of the output that comes\n"
         "  next.\n"},
        {80, "uint64",
         "  int8, int16, int32, int64, uint8, uint16, uint32, uint64 - Convert to whole\n"
         "  numbers of a given size\n"
         "\n"
         "  int8(x), int16(x), int32(x), int64(x), uint8(x), uint16(x), uint32(x),\n"
         "  uint64(x): signed or unsigned integers of 8 to 64 bits. Values round half\n"
         "  away from zero and saturate, so uint8(300) is 255 and int8(-2.5) is -3; NaN\n"
         "  becomes 0.\n"},
        {80, "feature",
         "  feature - Read or set a switch, or run a host command\n"
         "\n"
         "  feature(name[, value]) reads or sets a switch; feature(name, ...) calls one\n"
         "  that is a command.\n"
         "\n"
         "  [value] = feature('timing', word, [number]): one of the host's clocks;\n"
         "  without a word it lists them.\n"
         "\n"
         "  feature('hwtic', event, ...), counts = feature('hwtoc'): processor events,\n"
         "  where the kernel allows; the event '-h' lists them.\n"
         "\n"
         "  feature('mtic', [stacks]), usage = feature('mtoc'): heap traffic. Add up\n"
         "  stacks from 1 and 2 (the K stack at the peak and at the largest block) and 4\n"
         "  and 8 (the C stack at those).\n"
         "\n"
         "  feature('oldtictoc', ...) chooses the clock of tic and toc, and\n"
         "  feature('EnableBangErrors', 0) lets a failing !command pass.\n"},
        {50, "regexp",
         "  regexp, regexpi - Find the matches of a\n"
         "  regular expression pattern\n"
         "\n"
         "  [start, end, tokenextents, match, tokens,\n"
         "  names, split] = regexp(text, pattern [, word\n"
         "  ...]), regexpi(...): match a pattern; regexpi\n"
         "  ignores case. A word is an option, such as\n"
         "  once, or the name of the output that comes\n"
         "  next.\n"},
        {50, "uint64",
         "  int8, int16, int32, int64, uint8, uint16,\n"
         "  uint32, uint64 - Convert to whole numbers of a\n"
         "  given size\n"
         "\n"
         "  int8(x), int16(x), int32(x), int64(x),\n"
         "  uint8(x), uint16(x), uint32(x), uint64(x):\n"
         "  signed or unsigned integers of 8 to 64 bits.\n"
         "  Values round half away from zero and saturate,\n"
         "  so uint8(300) is 255 and int8(-2.5) is -3; NaN\n"
         "  becomes 0.\n"},
        {50, "feature",
         "  feature - Read or set a switch, or run a host\n"
         "  command\n"
         "\n"
         "  feature(name[, value]) reads or sets a switch;\n"
         "  feature(name, ...) calls one that is a\n"
         "  command.\n"
         "\n"
         "  [value] = feature('timing', word, [number]):\n"
         "  one of the host's clocks; without a word it\n"
         "  lists them.\n"
         "\n"
         "  feature('hwtic', event, ...), counts =\n"
         "  feature('hwtoc'): processor events, where the\n"
         "  kernel allows; the event '-h' lists them.\n"
         "\n"
         "  feature('mtic', [stacks]), usage =\n"
         "  feature('mtoc'): heap traffic. Add up stacks\n"
         "  from 1 and 2 (the K stack at the peak and at\n"
         "  the largest block) and 4 and 8 (the C stack at\n"
         "  those).\n"
         "\n"
         "  feature('oldtictoc', ...) chooses the clock of\n"
         "  tic and toc, and feature('EnableBangErrors',\n"
         "  0) lets a failing !command pass.\n"},
    };
    for (const auto& [columns, name, text] : entries) {
        const NarrowWindow window(columns);
        EXPECT_EQ(textOf("help('" + std::string(name) + "')"), text) << name << " in " << columns;
    }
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
