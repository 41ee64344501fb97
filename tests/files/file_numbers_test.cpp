// The numbers of a file's text, which follow the C library's grammar.

#include <cmath>
#include <cstdio>

#include "korvex/io.h"

#include "file_fixture.h"

namespace korvex::test {
namespace {

using FileNumbers = FileTest;

// What one conversion gave: no value if it failed, and the place in the file where reading stopped
// either way.
struct Scanned {
    std::vector<double> values;
    long position;
};

// T must be the type that the length in the format names, as fscanf writes through the pointer
// unchecked.
template <class T>
Scanned scanWithTheCLibrary(const std::string& format) {
    const ioFile file(std::fopen("data", "r"));
    T value;
    Scanned scanned;
    // A mismatch returns 0 and the end of the file returns EOF. In both cases `value` was not set
    // and must not be read.
    if (std::fscanf(file.get(), format.c_str(), &value) == 1) {
        scanned.values.push_back(static_cast<double>(value));
    }
    scanned.position = std::ftell(file.get());
    return scanned;
}

TEST_F(FileNumbers, TakeWhatFscanfTakes) {
    // clang-format off
    const std::string texts[] = {
        "", " \n", "12 3", " +017x", "-5", "089", "0x1Fg", "-x", "+", ".", "-.5e2,", "1.e3", "1D3",
        "0x1.8p1", "1e999", "-Inf", "infinity", "NaN", "%7", "9223372036854775808",
        "-9223372036854775809", "18446744073709551616", std::string(4094, ' ') + "1234.5e1"};
    // clang-format on
    const std::pair<std::string, Scanned (*)(const std::string&)> formats[] = {
        {"%ld", scanWithTheCLibrary<long>},          {"%li", scanWithTheCLibrary<long>},
        {"%2ld", scanWithTheCLibrary<long>},         {"%%%ld", scanWithTheCLibrary<long>},
        {"%lu", scanWithTheCLibrary<unsigned long>}, {"%lo", scanWithTheCLibrary<unsigned long>},
        {"%lx", scanWithTheCLibrary<unsigned long>}, {"%lf", scanWithTheCLibrary<double>},
    };
    // NaN differs from itself, so two NaNs have to be matched explicitly.
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };

    for (const std::string& text : texts) {
        writeFile("data", text);
        for (const auto& [format, scan] : formats) {
            SCOPED_TRACE(format + " of " + text);
            const Scanned expected = scan(format);
            // The limit of 1 matches the single conversion of the C scan; without it the format
            // would be applied again and both the values and the position would differ.
            const ArrayPtr values = valueOf("f = fopen('data'); fscanf(f, '" + format + "', 1)");
            EXPECT_TRUE(std::ranges::equal(kaElements<double>(values), expected.values, same));
            // Closing here lets the next round open the file anew from its start.
            EXPECT_EQ(numberOf("p = ftell(f); fclose(f); p"), expected.position);
        }
    }
}

}  // namespace
}  // namespace korvex::test
