// Columns that "CollectOutput" joins, whole or short of rows.

#include "support/k_test.h"

namespace korvex::test {
namespace {

class CollectedColumns : public KTest {};

TEST_F(CollectedColumns, KeepTheirValuesWhereverTheShortOnesLie) {
    expectCases({
        // A part that read nothing adds only its blanks, before or after a full one.
        {"textscan('(', '%c%5c', 'CollectOutput', 1)", "{'(     '}"},
        {"textscan('(', '%5c%c', 'CollectOutput', 1)", "{char(zeros(0, 6))}"},
        {"textscan('abcdefg', '%2c%c%2c', 'CollectOutput', 1)", "{['abcde'; 'fg   ']}"},
        {"textscan('abcdefgh', '%2c%c%2c', 'CollectOutput', 1)", "{['abcde'; 'fgh  ']}"},
        {"textscan('1 2 3 4', '%f%f%f', 'CollectOutput', 1)", "{[1 2 3; 4 NaN NaN]}"},
        {"textscan('1 2 3 4 5', '%f%f%f', 'CollectOutput', 1, 'EmptyValue', -1)",
         "{[1 2 3; 4 5 -1]}"},
        {"textscan('1 2 3 4 5', '%d8%d8%d8', 'CollectOutput', 1)", "{int8([1 2 3; 4 5 0])}"},
        {"textscan('1 2 3 4i 5', '%f%f%f', 'CollectOutput', 1)", "{[1 2 3; 4i 5 NaN]}"},
        {"textscan('a b c d', '%s%s%s', 'CollectOutput', 1)", "{{'a', 'b', 'c'; 'd', [], []}}"},
        {"c = textscan('a 1 2 b 3', '%s%d%d', 'CollectOutput', 1); {class(c{2}), c{2}}",
         "{'int32', int32([1 2; 3 0])}"},
    });
}

}  // namespace
}  // namespace korvex::test
