// fread and fwrite of bit fields, and the partial byte between calls.

#include <cerrno>

#include "file_fixture.h"

namespace korvex::test {
namespace {

using BitFields = FileTest;

TEST_F(BitFields, LieInTheOrderOfTheMachineFormat) {
    struct Layout {
        std::string values, precision, format, bytes;
    };
    // The 'b' rows fill a byte from its high bits and the 'l' rows from its low bits: 171 is 0xAB,
    // so 'b' gives 10 then 11, and 'l' gives 11 then 10. With 'ubit12' the bytes 0x12 0x34 0x56
    // are 0x123 and 0x456 in 'b', but 0x412 and 0x563 in 'l'.
    const Layout layouts[] = {
        {"[10 11]", "ubit4", "b", "171"},
        {"[11 10]", "ubit4", "l", "171"},
        {"[-1 0]", "bit4", "b", "240"},
        {"[291 1110]", "ubit12", "b", "[18 52 86]"},
        {"[1042 1379]", "ubit12", "l", "[18 52 86]"},
        {"[-1 2]", "bit4in8", "b", "[15 2]"},
        {"[-1 2]", "bit4in8", "l", "[15 2]"},
        {"291", "ubit12in16", "b", "[1 35]"},
        {"291", "ubit12in16", "l", "[35 1]"},
    };
    for (const Layout& layout : layouts) {
        const std::string how = "'" + layout.precision + "', '" + layout.format + "'";
        // The second case reads back the file that the first one wrote and closed, so their order
        // matters.
        expectCases({
            {"f = holding([], 'w'); fwrite(f, " + layout.values + ", " + how + "); contents(f)",
             layout.bytes},
            {"f = fopen('data'); fread(f, [1 Inf], " + how + ")", layout.values},
        });
    }
    // 242 is 0xF2, of which 'bit4in8' keeps the low four bits. 'uint3' is warned about but still
    // takes three bits, hence 7 out of 255.
    expectCases({
        {"f = holding(242); fread(f, '*bit4in8')", "int8(2)"},
        {"f = holding([255 255]); fread(f, '*int12')",
         warns("KORVEX:FileIO:InvalidIntPrecision", "int16(-1)")},
        {"f = holding(255); fread(f, 1, 'uint3')",
         warns("KORVEX:FileIO:InvalidUIntPrecision", "7")},
    });
}

TEST_F(BitFields, OfEveryWidthSaturateAndComeBackAcrossGaps) {
    for (int bits = 1; bits <= 64; ++bits) {
        for (const std::string format : {"l", "b"}) {
            const std::string n = std::to_string(bits);
            SCOPED_TRACE(n + " bits in " + format);
            // Writing puts the gap before each value and reading after it, hence the first read.
            run("f = holding([], 'w+', '" + format +
                "'); v = [-Inf Inf NaN -0.4 1e30];"
                "fwrite(f, v, 'bit" +
                n + "', 11); fwrite(f, v, 'ubit" + n +
                "', 11);"
                "fseek(f, 0, -1); fread(f, 1, 'ubit11');");
            // The gap skipped after the fifth signed value is the one written before the first
            // unsigned value, so these two reads must follow each other in this order.
            const ArrayPtr signedValues = valueOf("fread(f, 5, 'bit" + n + "=>int64', 11)");
            const ArrayPtr unsignedValues = valueOf("fread(f, 5, 'ubit" + n + "=>uint64', 11)");

            // The shift stays within 0 to 63 and is defined for every width. For 3 bits, top is 7
            // and high is 3, so the signed range is -4 to 3.
            const std::uint64_t top = ~std::uint64_t{0} >> (64 - bits);
            const auto high = static_cast<std::int64_t>(top >> 1);
            EXPECT_TRUE(
                std::ranges::equal(kaElements<std::int64_t>(signedValues),
                                   std::vector<std::int64_t>{-high - 1, high, high, 0, high}));
            EXPECT_TRUE(std::ranges::equal(kaElements<std::uint64_t>(unsignedValues),
                                           std::vector<std::uint64_t>{0, top, top, 0, top}));
        }
    }
}

TEST_F(BitFields, GoOnInThePartialByteUntilSomethingElseHappens) {
    const std::string fresh = "f = holding([], 'w+', 'b'); fwrite(f, 1, 'ubit4');";
    // The byte left by `fresh` is 0x1_, so 2 and 3 in the same precision and order give 0x12 0x30.
    // A whole byte, another bit order or a call of fgets ends the partial byte, which keeps zeros
    // in its free bits.
    expectCases({
        {fresh + "fwrite(f, [2 3], 'ubit4'); contents(f)", "[18 48]"},
        {fresh + "fwrite(f, 7); contents(f)", "[16 7]"},
        {fresh + "fwrite(f, 2, 'ubit4', 'l'); contents(f)", "[16 2]"},
        {fresh + "fgets(f); fwrite(f, 2, 'ubit4'); contents(f)", "[16 32]"},
        {fresh + "fseek(f, 0, 'cof'); [ftell(f) fread(f)]", "[0 16]"},
        {"f = holding([18 52 86], 'r', 'b'); [fread(f, 1, 'ubit4') fread(f, 1, 'ubit2')]", "[1 0]"},
        {"[fread(f, 1) fread(f, 1, 'ubit4')]", "[52 5]"},
        {"fseek(f, 0, -1); fread(f, [1 Inf], '2*ubit2', 6)", "[0 1 3 1 1 2]"},
        {"f = holding([1 zeros(1, 9000) 2]); fread(f, 'ubit4', 72004)", "[1; 2]"},
    });
}

TEST_F(BitFields, KeepTheBitsAroundThem) {
    // Bits that are not written keep their values: clearing the top three of 255 leaves 31, and a
    // gap of five bits before each pair clears bits 5 and 6, then bits 4 and 5 of the next byte,
    // for 159 and 207.
    expectCases({
        {"f = holding([255 255], 'r+', 'b'); fwrite(f, 0, 'ubit3'); contents(f)", "[31 255]"},
        {"f = holding([255 255], 'r+'); fwrite(f, [0 0], 'ubit2', 5); contents(f)", "[159 207]"},
        {"f = holding([], 'W+'); fwrite(f, 255); fseek(f, 0, -1); fwrite(f, 0, 'ubit4');"
         "contents(f)",
         "240"},
        {"f = holding(9, 'r+'); fread(f); fwrite(f, 5, 'ubit3'); contents(f)", "[9 5]"},
        {"f = holding(255, 'a+'); fwrite(f, 1, 'ubit1', 2); contents(f)", "[255 4]"},
        {"f = holding(9); [fwrite(f, 1, 'ubit1') status(f) fread(f) fclose(f)]",
         "[0 " + std::to_string(EBADF) + " 9 0]"},
    });
}

}  // namespace
}  // namespace korvex::test
