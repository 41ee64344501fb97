// strfind, findstr and strrep.
#include <random>
#include <string>

#include "support/k_test.h"

namespace korvex::test {
namespace {

using Substrings = KTest;

// Overlapping places are found too, as 1 and 2 in 'aaa'. findstr looks for the shorter text in the
// longer one, whichever comes first, while strfind finds nothing if the part is longer. NaN equals
// nothing, so it is not found.
TEST_F(Substrings, FindsTextAndNumbers) {
    expectCases({
        {"strfind('aaa', 'aa')", "[1 2]"},
        {"{strfind('ab', 'abc'), strfind('ab', ''), strfind(reshape('', 0, 3), 'a')}",
         "{[], [], []}"},
        {"[findstr('ab', 'xxabxx'), findstr('xxabxx', 'ab')]", "[3 3]"},
        {"strfind(int8([1 2 3 2 3]), [2 3])", "[2 4]"},
        {"strfind('abc', 98)", "2"},
        {"strfind(sparse([0 0 5 0]), sparse([0 5]))", "2"},
        {"strfind([1 + 1i, 1 + 2i], 1 + 2i)", "2"},
        {"{strfind([1 NaN 2], NaN), strfind([1 2i], 1)}", "{[], []}"},
        {"strfind(['ab'; 'cd'], 'a')", raises("KORVEX:strfind:MultiRowInput")},
        {"strfind({'a'}, 'a')", raises("KORVEX:findstr:InputsMustBeCharArrays")},
        {"strfind(ones(1, 2, 2), 1)", raises("KORVEX:strrep:InputsMustBeRowVectors")},
    });
}

// Two letters make for many overlaps and near misses, at every place in a block of the search.
TEST_F(Substrings, AgreesWithAPlainSearch) {
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 random(1);
    const auto randomText = [&](std::size_t longest) {
        // The length runs from 1 to longest, so neither text nor part is empty.
        std::string text(1 + random() % longest, 'a');
        for (char& letter : text) letter = random() % 3 == 0 ? 'b' : 'a';
        return text;
    };
    for (int round = 0; round < 1000; ++round) {
        const std::string text = randomText(40);
        const std::string part = randomText(7);
        std::string places;
        // Going on from at + 1, not from the end of the match, keeps overlapping places.
        for (auto at = text.find(part); at != text.npos; at = text.find(part, at + 1)) {
            places += " " + std::to_string(at + 1);
        }
        // Places count from 1 in K. For 'aaa' and 'aa' the expected value is "[ 1 2]", and without
        // a match it is "[]". The letters need no escaping within the quotes.
        expectCases({{"strfind('" + text + "', '" + part + "')", "[" + places + "]"}});
    }
}

// Overlapping matches are each replaced: 'aa' lies in 'aaa' twice, which gives 'XX'. In 'baaaab'
// the two places of 'aaa' cover all four letters, so only 'bb' is left. The part is checked even
// if the cell of texts is empty.
TEST_F(Substrings, ReplacesText) {
    expectCases({
        {"strrep('abcabc!', 'bc', 'XYZ')", "'aXYZaXYZ!'"},
        {"{strrep('aaa', 'aa', 'X'), strrep('baaaab', 'aaa', '')}", "{'XX', 'bb'}"},
        {"{strrep('abc', 'abc', ''), strrep('abc', '', 'x')}", "{'', 'abc'}"},
        {"strrep('abc', 'b', reshape('', 0, 3))", "'ac'"},
        {"strrep({'ab'; 'cb'}, {'b'; 'c'}, {'Z'})", "{'aZ'; 'Zb'}"},
        {"strrep({'ab'}, 'b', {'1', '2'})", "{'a1', 'a2'}"},
        {"{strrep('ab', {'b'}, 'c'), strrep({}, 'a', {'b'})}", "{{'ac'}, {}}"},
        {"strrep({'a', 'b'}, {'a'; 'b'}, 'c')", raises("KORVEX:strrep:InputsSizeMismatch")},
        {"strrep({'a', 1}, 'a', 'b')", raises("KORVEX:strrep:CellsMustContainChars")},
        {"strrep({}, ['a'; 'b'], 'c')", raises("KORVEX:strrep:MultiRowInput")},
        {"strrep({['ab'; 'cd']}, 'a', 'x')", raises("KORVEX:strrep:MultiRowInput")},
    });
}

// Numbers bring a warning, but the replacement is still done. The replacement may change the
// length, as in [1 8 9 3], or make the result complex, as with 3i. Without a match the class int8
// stays.
TEST_F(Substrings, ReplacesNumbersAfterAWarning) {
    constexpr const char* notText = "KORVEX:strrep:InvalidInputType";
    expectCases({
        {"strrep([1 2 3], 2, [8 9])", warns(notText, "[1 8 9 3]")},
        {"strrep(int8([1 2]), 5, 6)", warns(notText, "int8([1 2])")},
        {"strrep(5, 5, [1; 2])", warns(notText, "[1; 2]")},
        {"strrep('abc', 98, 'X')", warns(notText, "'aXc'")},
        {"strrep([1 2], 2, 3i)", warns(notText, "[1 3i]")},
        {"strrep([1 2i 3], 2i, 7)", warns(notText, "[1 7 3]")},
        {"strrep(sparse([0 0 5]), 5, sparse([0 1]))", warns(notText, "[0 0 0 1]")},
        {"strrep(ones(2, 2), ones(3, 1), 1)", raises("KORVEX:strrep:InputsMustBeRowVectors")},
        {"strrep(1, 1, ones(1, 1, 2))", raises("KORVEX:strrep:InputsMustBeRowVectors")},
    });
}

}  // namespace
}  // namespace korvex::test
