// The input is a format, and then what it scans: as a text, and as the bytes of a file.
#include "target.h"

namespace korvex::fuzz {

void fuzzOne(std::string_view input) {
    const ArrayPtr format = textArray(takeField(input));
    const ArrayPtr text = textArray(input);
    const ArrayPtr size(kaCreateDoubleMatrix(1, 2));
    std::ranges::fill(kaWritableElements<double>(size.get()), 2);
    Builtin("sscanf").call(4, {text, format});
    Builtin("sscanf").call(4, {text, format, size});

    writeBytes("input", input);
    Builtin("fclose")({textArray("all")});
    const ArrayPtr encoding = textArray(input.size() % 2 == 0 ? "UTF-8" : "Shift_JIS");
    const ArrayPtr file =
        Builtin("fopen")({textArray("input"), textArray("r"), textArray("n"), encoding});
    Builtin("fscanf").call(2, {file, format, size});
    Builtin("fscanf").call(2, {file, format});
}

}  // namespace korvex::fuzz
