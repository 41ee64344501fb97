// The input is a precision, a machine format, an encoding, then a byte for the skip and the data.
#include <cstdlib>

#include "target.h"

namespace korvex::fuzz {

void fuzzOne(std::string_view input) {
    const ArrayPtr precision = textArray(takeField(input));
    const ArrayPtr format = textArray(takeField(input));
    const ArrayPtr encoding = textArray(takeField(input));
    // The skip needs a byte of its own. With that byte alone the data is empty, and the loop over
    // fgets must end at position 0.
    if (input.empty()) return;
    const ArrayPtr skip = numberArray(static_cast<unsigned char>(input.front()));
    const std::string_view data = input.substr(1);

    // No file is closed at the end of a run, so those of earlier inputs are closed here.
    Builtin("fclose")({textArray("all")});
    writeBytes("data", data);
    const ArrayPtr file = Builtin("fopen")({textArray("data"), textArray("r+"), format, encoding});
    const auto rewind = [&] { Builtin("fseek")({file, numberArray(0), textArray("bof")}); };

    while (kaIsChar(Builtin("fgets")({file}))) continue;
    if (kaGetScalar(Builtin("ftell")({file})) != static_cast<double>(data.size())) std::abort();

    // The loop has left the position at the end, and fread then moves it too, so each step starts
    // again from the first byte.
    rewind();
    const ArrayPtr values = Builtin("fread")({file, precision, skip});
    rewind();
    const double written = kaGetScalar(Builtin("fwrite")({file, values, precision, skip}));
    // Every element that fread gave must be written back under the same precision and skip.
    if (written < static_cast<double>(kaGetNumberOfElements(values))) std::abort();
}

}  // namespace korvex::fuzz
