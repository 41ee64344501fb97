// load reads a text file of numbers in blocks of 64 KiB, and reads a value where it lies unless
// it crosses the end of a block. Values, separators, line ends and comments are put at each place
// around that end.
#include <cstring>
#include <string>

#include "support/k_test.h"

namespace korvex::test {
namespace {

using AsciiFiles = KTest;

constexpr std::size_t blockBytes = 1 << 16;

constexpr int tailRows = 17'000;

/// A file whose value `value` starts `shift` bytes before the end of the first block (when the
/// shift is positive), after `separator`, with padding of blanks or a comment before it. More
/// than a block of rows follows, so that the next read overwrites all of the first.
std::string fileAroundTheEdge(std::size_t shift, const std::string& separator,
                              const std::string& value, bool comment) {
    const std::size_t before = blockBytes - shift - 3 - separator.size();
    std::string text =
        comment ? "%" + std::string(before - 2, 'x') + "\n" : std::string(before - 1, ' ') + "\n";
    text += "1.5" + separator + value + "\n";
    for (int row = 0; row < tailRows; ++row) text += "2" + separator + "3\n";
    return text;
}

TEST_F(AsciiFiles, ValuesAcrossTheEndOfABlockLoadAsAnyOther) {
    const std::string rows = std::to_string(tailRows);
    for (const std::string separator : {" ", ",", "\t", " ;", "\r\n"}) {
        const bool column = separator == "\r\n";
        const std::string code =
            column ? "x = load('edge.txt'); {x(1:2), all(x(3:2:end) == 2), all(x(4:2:end) == 3), "
                     "numel(x)}"
                   : "x = load('edge.txt'); {x(1, :), all(x(2:end, 1) == 2), all(x(2:end, 2) == "
                     "3), size(x, 1)}";
        for (const auto& [value, number] : {std::pair{"123.25", "123.25"},
                                            {"-7e-3", "-7e-3"},
                                            {"1e5", "1e5"},
                                            {"4", "4"},
                                            {"0.5D2", "50"}}) {
            const std::string expected =
                column ? std::string("{[1.5; ") + number + "], true, true, 2 + 2 * " + rows + "}"
                       : std::string("{[1.5 ") + number + "], true, true, 1 + " + rows + "}";
            for (const bool comment : {false, true}) {
                for (std::size_t shift = 0; shift <= std::strlen(value) + 2; ++shift) {
                    writeFile("edge.txt", fileAroundTheEdge(shift, separator, value, comment));
                    expectCases({{code, expected}});
                }
            }
        }
    }
}

// Rows of the same length put a value across the end of every block, each at a different place.
TEST_F(AsciiFiles, LongFilesSumExactly) {
    std::string text;
    for (int k = 0; k < 12'000; ++k) {
        text += std::to_string(1000 + k) + ".25 " + std::to_string(2000 + k) + ".5\n";
    }
    writeFile("rows.txt", text);
    expectCases({
        {"x = load('rows.txt'); {size(x), sum(x(:, 1)), sum(x(:, 2))}",
         "{[12000 2], sum((0:11999) + 1000.25), sum((0:11999) + 2000.5)}"},
    });
    // The same with the values across the ends of the blocks in other places.
    writeFile("rows.txt", " " + text);
    expectCases({{"isequal(load('rows.txt'), x)", "true"}});
    writeFile("rows.txt", "% a comment\r\n" + text);
    expectCases({{"isequal(load('rows.txt'), x)", "true"}});
}

}  // namespace
}  // namespace korvex::test
