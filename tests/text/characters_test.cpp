// char, the comparisons, character classes, case and trimming.
#include "support/k_test.h"

namespace korvex::test {
namespace {

using Characters = KTest;

// Arguments give rows that are padded with blanks to the widest one. An empty text still takes a
// row: in char('a', '', 'bcd') the middle row is three blanks. An empty 0-by-3 text gives one
// blank row too, and its three columns set the width. char({}) is '', but cell(1, 1) is refused
// because its element is not text. A cell is taken alone, not beside another argument.
TEST_F(Characters, CharConvertsAndStacks) {
    expectCases({
        {"char()", "''"},
        {"char({})", "''"},
        {"char([72 105])", "'Hi'"},
        {"char(@strtrim)", "'strtrim'"},
        {"char('a', '', 'bcd')", "['a  '; '   '; 'bcd']"},
        {"char({['ab'; 'cd'], 'xyz'})", "['ab '; 'cd '; 'xyz']"},
        {"char('a', sparse([65 0 66]), int8([67; 68]))", "['a  '; 'A' 0 'B'; 'C  '; 'D  ']"},
        {"char(reshape('', 0, 3), 'a')", "['   '; 'a  ']"},
        {"char({1})", raises("KORVEX:char:CellsMustContainChars")},
        {"char(cell(1, 1))", raises("KORVEX:char:CellsMustContainChars")},
        {"char('a', {'b'})", raises("KORVEX:char:InvalidInput")},
        {"char('a', true)", raises("KORVEX:char:InvalidInput")},
    });
}

// Numbers equal nothing here, not even themselves or the character with their code, and trailing
// blanks count. The result takes the shape of the cell, and a one-element cell is compared with
// every element of the other.
TEST_F(Characters, ComparesWholeTexts) {
    // The cases share one workspace and depend on their order: c is made in one and read in the
    // next. Read column by column, ['ab'; 'cd'] gives acbd, so 'ac' and 'acbd' would match if only
    // the sequence of characters were compared and not the rows.
    expectCases({
        {"[strcmp('abc', 'abc'), strcmp('abc', 'abc '), strcmp('abc', 'ABC')]",
         "[true false false]"},
        {"[strcmp('', ''), strcmp(1, 1), strcmp('a', 97)]", "[true false false]"},
        {"strcmp('ab', ['a'; 'b'])", "false"},
        {"[strcmpi('ÉCOLE', 'école'), strcmpi('a', 'b')]", "[true false]"},
        {"strcmp(1, {'a', 'b'})", "[false false]"},
        {"c = cell(3, 1); c{1} = 'a'; c{2} = 97; strcmp(c, 'a')", "[true; false; false]"},
        {"strcmp({'a'}, c)", "[true; false; false]"},
        {"strcmpi({'a', 'b'}, {'A', 'c'})", "[true false]"},
        {"strcmp({'a', 'b'}, {'a'; 'b'})", raises("KORVEX:strcmp:InputsSizeMismatch")},
        // Several rows in a cell equal only the same rows, with or without a length.
        {"strcmp({['a'; 'b']}, {'ab', ['a'; 'b']})", "[false true]"},
        {"strncmp({['ab'; 'cd']}, {'acx', ['ab'; 'cd'], ['ac'; 'bd']}, 2)", "[false true false]"},
        {"[strncmp({['ab'; 'cd']}, {'ac'}, 2), strncmpi({'ac'}, {['AB'; 'CD']}, 1)]",
         "[false false]"},
        {"[strncmp({['ab'; 'cd']}, 'ac', 2), strcmp({['ab'; 'cd']}, {'acbd'})]", "[false false]"},
        {"strcmp('a')", raises("KORVEX:minrhs")},
    });
}

// Rows of a matrix pair with the elements of a cell, so their counts must agree unless the cell
// has one element. The padding of a matrix row is ignored: 'ab ' from the matrix equals 'ab',
// while the single text 'ab ' does not.
TEST_F(Characters, ComparesRowsOfAMatrixWithACell) {
    expectCases({
        {"strcmp(['ab '; 'cde'], {'ab', 'cde'})", "[true true]"},
        {"strcmp({'cd'}, ['ab'; 'cd'])", "[false; true]"},
        {"strcmp('ab ', {'ab'})", "false"},
        {"strcmp(['ab'; 'cd'], {'ab', 'x', 'y'})", raises("KORVEX:strcmp:RowsElementsMismatch")},
        // The number of columns is not the length of these.
        {"none = reshape('', 0, 3); strcmp(none, {'abc', '', none})", "[false true true]"},
        {"strncmp('abc', {none}, 2)", "false"},
        {"[strcmp('ac', {['ab'; 'cd']}), strncmp('acbd', {['ab'; 'cd']}, 1)]", "[false false]"},
    });
}

// Both texts must have the full number of characters: 'ab' and 'ab' differ at length 3. A length
// of zero or less gives false, even for equal texts.
TEST_F(Characters, ComparesBeginnings) {
    // The same identifier serves as a warning for a double that is not whole and as an error for
    // int8 or empty lengths. The length is rounded: 2.4 becomes 2 and compares 'ab' with 'ab',
    // while 2.5 becomes 3 and meets 'c' against 'd'.
    constexpr const char* notAnInteger = "KORVEX:strcmp:SizeMustBeInt";
    expectCases({
        {"strncmp('abcd', {'abxx', 'aBcd', 'a'}, 2)", "[true false false]"},
        {"strncmpi({'abcd'}, {'ABxx', 'b'}, 2)", "[true false]"},
        {"[strncmp('ab', 'ab', 3), strncmp('a', 'a', 0), strncmp('a', 'a', -3)]",
         "[false false false]"},
        {"strncmp('abc', 'abd', 2.4)", warns(notAnInteger, "true")},
        {"strncmp('abc', 'abd', 2.5)", warns(notAnInteger, "false")},
        {"strncmp('a', 'a', NaN)", warns(notAnInteger, "false")},
        {"strncmp('a', 'a', int8(1))", raises(notAnInteger)},
        {"strncmp('a', 'a', [])", raises(notAnInteger)},
        {"strncmp('a', 'a', 2^64)", raises("KORVEX:outOfRange")},
    });
}

// A number on its own comes back unchanged, but a number or an empty matrix inside a cell is an
// error, whose identifier carries the name of the called function.
TEST_F(Characters, MapsCase) {
    expectCases({
        {"upper(['aé'; 'z1'])", "['AÉ'; 'Z1']"},
        {"lower({'AB'; 'Ω'})", "{'ab'; 'ω'}"},
        {"upper(97)", "97"},
        {"upper({5})", raises("KORVEX:upper:CellsMustContainChars")},
        {"lower(cell(1, 1))", raises("KORVEX:lower:CellsMustContainChars")},
    });
}

TEST_F(Characters, EachQualifierNamesItsClass) {
    // marks returns six numbers, for a, Z, 5, the exclamation mark, the blank and the tab (9). The
    // last two separate the classes for white space: 'print' takes only the blank, 'cntrl' only
    // the tab and 'wspace' both.
    run("sample = ['aZ5! ' 9]; marks = @(word) double(isstrprop(sample, word));");
    expectCases({
        {"marks('alpha')", "[1 1 0 0 0 0]"},
        {"marks('alphanum')", "[1 1 1 0 0 0]"},
        {"marks('cntrl')", "[0 0 0 0 0 1]"},
        {"marks('DIGIT')", "[0 0 1 0 0 0]"},
        {"marks('graphic')", "[1 1 1 1 0 0]"},
        {"marks('lower')", "[1 0 0 0 0 0]"},
        {"marks('print')", "[1 1 1 1 1 0]"},
        {"marks('punct')", "[0 0 0 1 0 0]"},
        {"marks('wspace')", "[0 0 0 0 1 1]"},
        {"marks('upper')", "[0 1 0 0 0 0]"},
        {"marks('xdigit')", "[1 0 1 0 0 0]"},
        {"marks('%s')", raises("KORVEX:isstring:InvalidQualifier", "%s is an invalid")},
    });
}

// isstrprop reads numbers as character codes, while isletter gives false for them. 47.7 is rounded
// to 48, the digit 0; cutting it off would give 47, which is no digit. 2^40 + 65 has the same low
// 16 bits as 65, so it would pass for 'A' if it were narrowed before its range is checked.
TEST_F(Characters, ClassifiesOtherInputs) {
    expectCases({
        {"{isletter('é1'), isspace(['a'; ' '])}", "{[true false], [false; true]}"},
        {"{isletter([65 66]), isspace({' '})}", "{[false false], false}"},
        {"isstrprop([65 47.7 NaN], 'digit')", "[false true false]"},
        {"isstrprop(sparse([0 0 65]), 'alpha')", "[false false true]"},
        {"isstrprop(int64([65, 2^40 + 65, 65 - 2^40]), 'alpha')", "[true false false]"},
        {"isstrprop({'a', 1, []}, 'alpha')", "{true, false, logical([])}"},
        {"isstrprop('', 'xyz')", "logical([])"},
        {"isstrprop(true, 'xyz')", raises("KORVEX:isstrprop:UnexpectedType")},
        {"isstrprop({{'a'}}, 'alpha')", raises("KORVEX:isstrprop:UnexpectedType")},
        {"isstrprop({1 + 2i}, 'alpha')", raises("KORVEX:isstrprop:ComplexInput")},
        {"isstrprop('a', 5)", raises("KORVEX:isstrprop:InvalidDataType")},
    });
}

// A column goes only if it is blank in all rows: ['  a '; ' b  '] loses its first and last columns
// and keeps the blanks between. deblank also drops zero characters at the end, which strtrim
// keeps, and it turns a 1-by-2-by-2 cell into a 1-by-4 one where strtrim keeps the shape.
TEST_F(Characters, TrimsWholeColumns) {
    expectCases({
        {"strtrim([9 ' a b' 10])", "'a b'"},
        {"strtrim([12288 'a' 12288])", "'a'"},
        {"strtrim(['  a '; ' b  '])", "[' a'; 'b ']"},
        {"{strtrim(['  '; '  ']), deblank('   '), strtrim(reshape('', 0, 3))}", "{'', '', ''}"},
        {"{strtrim(['ab' 0]), deblank([' ab' 0 ' '])}", "{['ab' 0], ' ab'}"},
        {"deblank(['a  '; 'cd '])", "['a '; 'cd']"},
        {"deblank({'a ', {'b '; {}}, 'c '})", "{'a', {'b'; {}}, 'c'}"},
        {"{strtrim(cell(1, 2, 2)), deblank(cell(1, 2, 2))}", "{cell(1, 2, 2), cell(1, 4)}"},
        {"strtrim({' a', []})", raises("KORVEX:strtrim:InputClass")},
        {"deblank(true)", raises("KORVEX:deblank:InvalidInputType")},
        {"strtrim(reshape('abcd', 1, 2, 2))", raises("KORVEX:strtrim:TooManyDimensions")},
        {"deblank(reshape('abcd', 1, 2, 2))", raises("KORVEX:deblank:TooManyDimensions")},
    });
}

// For numbers, zeros play the part of blanks. In [1 0 0; 0 2 0] the second column stays because of
// its 2. NaN is not zero, nor is 2i, although its real part is, and leading zeros stay.
TEST_F(Characters, DeblankDropsColumnsOfZeros) {
    constexpr const char* notText = "KORVEX:deblank:NonStringInput";
    expectCases({
        {"deblank(int8([1 0 0; 0 2 0]))", warns(notText, "int8([1 0; 0 2])")},
        {"deblank([1 NaN 0])", warns(notText, "[1 NaN]")},
        {"deblank([1 2i 0])", warns(notText, "[1 2i]")},
        {"deblank(sparse([0 0 3 0]))", warns(notText, "[0 0 3]")},
        {"deblank([0 0])", warns(notText, "[]")},
    });
}

TEST_F(Characters, TrimsAtAnyDepth) {
    // With 100000 levels, a walk that calls itself once for each level could exhaust the stack.
    run("c = ' x '; for i = 1:100000, c = {c}; end; c = strtrim(c);");
    // Unwrapping the levels first leaves only a short text to compare, so the check itself needs
    // no deep walk.
    expectCases({{"for i = 1:100000, c = c{1}; end; c", "'x'"}});
}

}  // namespace
}  // namespace korvex::test
