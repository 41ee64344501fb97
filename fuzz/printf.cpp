// The input is a format, a text, and eight bytes that are taken as a double. The format goes to
// sprintf, to sprintfc and to fprintf into two files, of UTF-8 and of UTF-16, which must hold what
// sprintf gives.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "korvex/unicode.h"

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

/// Widths and precisions are kept to three digits, so that time goes into the variety of formats
/// rather than into writing millions of blanks.
std::string withShortFields(std::string_view format) {
    std::string shortened;
    std::size_t digits = 0;
    for (const char c : format) {
        digits = c >= '0' && c <= '9' ? digits + 1 : 0;
        if (digits <= 3) shortened += c;
    }
    return shortened;
}

/// The text that fprintf writes into a file in that character set, as its bytes.
std::string printToFile(const char* encoding, const ArrayPtr& format,
                        std::vector<const kaArray*> values) {
    const ArrayPtr file = Builtin("fopen")(
        {textArray("out.txt"), textArray("w"), textArray("n"), textArray(encoding)});
    if (kaGetScalar(file) < 0) return {};
    values.insert(values.begin(), {file, format});
    try {
        Builtin("fprintf").call(1, values);
    } catch (...) {
        Builtin("fclose")({file});
        throw;
    }
    Builtin("fclose")({file});
    return readBytes("out.txt");
}

/// A star takes its width or precision from the values, and a character of the text is one too.
/// They are kept to three digits, as the fields of the format are.
ArrayPtr withShortCharacters(const ArrayPtr& text) {
    std::u16string shortened(kaGetChars(text.get()));
    for (char16_t& c : shortened) c = std::min<char16_t>(c, 999);
    return ArrayPtr(kaCreateString_UTF16(shortened));
}

}  // namespace

void fuzzOne(std::string_view input) {
    const std::string shortFormat = withShortFields(takeField(input));
    const ArrayPtr format = textArray(shortFormat);
    ArrayPtr text = textArray(takeField(input));
    double chosen = 0;
    if (input.size() >= sizeof chosen) std::memcpy(&chosen, input.data(), sizeof chosen);
    compareDigits(chosen, kaGetNumberOfElements(text));
    if (shortFormat.find('*') != std::string::npos) {
        chosen = std::clamp(chosen, -999.0, 999.0);
        text = withShortCharacters(text);
    }

    const ArrayPtr matrix = awkwardMatrix(chosen);
    const ArrayPtr iSuffix(kaCreateLogicalScalar(input.size() % 2 != 0));
    Builtin("sprintf").call(2, {format, numberArray(chosen), text, kaEmptyDouble(), matrix});
    Builtin("sprintfc").call(3, {format, matrix, iSuffix});
    Builtin("sprintfc").call(3, {format, text});

    const ArrayPtr value = numberArray(chosen);
    const std::string bytes = printToFile("UTF-8", format, {value, text, matrix});
    const std::string units = printToFile("UTF-16", format, {value, text, matrix});
    const ArrayPtr printed = Builtin("sprintf")({format, value, text, matrix});
    const std::u16string_view expected = kaGetChars(printed);
    require(units.size() == expected.size() * 2 &&
            std::memcmp(units.data(), expected.data(), units.size()) == 0);
    // A lone surrogate has no UTF-8 of its own.
    const auto isSurrogate = [](char16_t c) { return (c & 0xF800) == 0xD800; };
    require(std::ranges::any_of(expected, isSurrogate) || bytes == utf16_to_lcp(expected));
}

}  // namespace korvex::fuzz
