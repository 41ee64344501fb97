// Text files of numbers. What loads must also survive being saved and loaded again, and a file of
// whole lines that is repeated past the blocks in which it is read loads as its matrix repeated.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "target.h"

namespace korvex::fuzz {
namespace {

/// Three blocks of 64 KiB, and a little more, so that each copy starts at another place in them.
constexpr std::size_t repeatedLength = 3 * (1 << 16) + 1000;

void checkRepeated(std::string_view input, const kaArray* matrix) {
    if (input.empty() || !input.ends_with('\n')) return;
    std::string text;
    std::size_t copies = 0;
    for (; text.size() < repeatedLength; ++copies) text += input;
    writeBytes("repeated.txt", text);
    const ArrayPtr repeated = Builtin("load")({textArray("repeated.txt")});

    const std::size_t rows = kaGetM(matrix);
    const std::size_t columns = kaGetN(matrix);
    require(kaGetM(repeated) == rows * copies && kaGetN(repeated) == columns);
    const auto once = kaElements<double>(matrix);
    const auto all = kaElements<double>(repeated);
    for (std::size_t column = 0; column < columns; ++column) {
        for (std::size_t row = 0; row < rows * copies; ++row) {
            require(
                sameNumber(all[column * rows * copies + row], once[column * rows + row % rows]));
        }
    }
}

}  // namespace

void fuzzOne(std::string_view input) {
    const Builtin load("load");
    const ArrayPtr name = textArray("input.txt");
    writeBytes("input.txt", input);
    const ArrayPtr matrix = load({name});
    checkRepeated(input, matrix);

    const ArrayPtr record(kaCreateStructMatrix(1, 1, {"x"}));
    kaSetField(record.get(), 0, "x", kaCreateSharedDataCopy(matrix));
    Builtin("save").call(
        0, {name, textArray("-ascii"), textArray("-double"), textArray("-fromstruct"), record});
    require(sameValue(matrix, load({name})));
}

}  // namespace korvex::fuzz
