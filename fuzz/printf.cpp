// The input is a format, a text, and eight bytes that are taken as a double.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "target.h"

namespace korvex::fuzz {
namespace {

ArrayPtr awkwardMatrix(double chosen) {
    const double values[] = {chosen, 3, -2, 0.5, 72, NAN, 0, -INFINITY};
    ArrayPtr matrix(kaCreateDoubleMatrix(2, std::size(values) / 2));
    std::ranges::copy(values, kaWritableElements<double>(matrix.get()).begin());
    return matrix;
}

/// The library makes its own digits, and they must be those of the C library.
void compareDigits(double value, std::size_t precision) {
    if (!std::isfinite(value)) return;
    for (const char letter : {'e', 'f', 'g'}) {
        const std::string format = "%." + std::to_string(precision) + letter;
        const ArrayPtr text = Builtin("sprintf")({textArray(format), numberArray(value)});
        if (kaArrayToStdString(text) != utSprintf(format.c_str(), value)) std::abort();
    }
}

}  // namespace

void fuzzOne(std::string_view input) {
    const ArrayPtr format = textArray(takeField(input));
    const ArrayPtr text = textArray(takeField(input));
    double chosen = 0;
    if (input.size() >= sizeof chosen) std::memcpy(&chosen, input.data(), sizeof chosen);
    compareDigits(chosen, kaGetNumberOfElements(text));

    const ArrayPtr matrix = awkwardMatrix(chosen);
    const ArrayPtr iSuffix(kaCreateLogicalScalar(input.size() % 2 != 0));
    Builtin("sprintf").call(2, {format, numberArray(chosen), text, kaEmptyDouble(), matrix});
    Builtin("sprintfc").call(3, {format, matrix, iSuffix});
    Builtin("sprintfc").call(3, {format, text});
}

}  // namespace korvex::fuzz
