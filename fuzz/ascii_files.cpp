// Text files of numbers. What loads must also survive being saved and loaded again.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "target.h"

namespace korvex::fuzz {

void fuzzOne(std::string_view input) {
    const Builtin load("load");
    const ArrayPtr name = textArray("input.txt");
    writeBytes("input.txt", input);
    const ArrayPtr matrix = load({name});

    const ArrayPtr record(kaCreateStructMatrix(1, 1, {"x"}));
    kaSetField(record.get(), 0, "x", kaCreateSharedDataCopy(matrix));
    Builtin("save").call(
        0, {name, textArray("-ascii"), textArray("-double"), textArray("-fromstruct"), record});
    const ArrayPtr again = load({name});

    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    if (!kaHaveSameDimensions(matrix, again) ||
        !std::ranges::equal(kaElements<double>(matrix), kaElements<double>(again), same))
        std::abort();
}

}  // namespace korvex::fuzz
