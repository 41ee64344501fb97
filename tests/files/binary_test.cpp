// fread and fwrite of whole bytes.

#include "file_fixture.h"

namespace korvex::test {
namespace {

using Binary = FileTest;

// Each name is tried in five machine formats: by the bytes that fwrite leaves, by reading them
// back in their own class with '*', and by reading them as double without it. The last two cases
// open the file that the first one wrote, so the order of the three matters.
TEST_F(Binary, EveryNamedPrecisionHasItsClassAndBytesInEveryFormat) {
    struct Family {
        std::vector<std::string> names;
        std::string value;
        // The expected bytes for little-endian formats are these reversed: uint16(4660) is 18 *
        // 256 + 52, so it is stored as 18 52 here and as 52 18 there.
        std::string bigEndianBytes;
    };
    const Family families[] = {
        {{"bool", "logical"}, "true", "1"},
        {{"char", "char*1"}, "'a'", "97"},
        {{"schar", "signed char", "int8", "integer*1", "bit8"}, "int8(-2)", "254"},
        {{"uchar", "unsigned char", "uint8", "ubit8"}, "uint8(200)", "200"},
        {{"short", "int16", "integer*2", "bit16"}, "int16(-2)", "[255 254]"},
        {{"ushort", "unsigned short", "uint16", "ubit16"}, "uint16(4660)", "[18 52]"},
        {{"int", "long", "int32", "integer*4", "bit32"}, "int32(-2)", "[255 255 255 254]"},
        {{"uint", "unsigned int", "ulong", "unsigned long", "uint32", "ubit32"},
         "uint32(2^31 + 1)",
         "[128 0 0 1]"},
        {{"int64", "integer*8", "bit64"}, "wide", "[128 0 0 0 0 0 0 1]"},
        {{"uint64", "ubit64"}, "unsignedWide", "[128 0 0 0 0 0 0 1]"},
        {{"float", "single", "float32", "real*4"}, "single(-1.5)", "[191 192 0 0]"},
        {{"double", "float64", "real*8"}, "-1.5", "[191 248 0 0 0 0 0 0]"},
    };
    // These are -2^63 + 1 and 2^63 + 1. No double holds either exactly, so they are read from
    // bytes rather than computed from double literals.
    run("f = holding([1 0 0 0 0 0 0 128]); wide = fread(f, '*int64');"
        "fseek(f, 0, -1); unsignedWide = fread(f, '*uint64');");

    for (const Family& family : families) {
        for (const std::string& name : family.names) {
            for (const std::string format : {"n", "l", "a", "b", "s"}) {
                // The native format "n" counts as little-endian, so the expectations hold on a
                // little-endian host.
                const bool big = format == "b" || format == "s";
                run("p = '" + name + "'; m = '" + format + "'; v = " + family.value + ";");
                SCOPED_TRACE(name + " in " + format);
                expectCases({
                    {"f = holding([], 'w', m); fwrite(f, v, p); b = contents(f);" +
                         std::string(big ? "b" : "b(end:-1:1)"),
                     family.bigEndianBytes},
                    {"f = fopen('data'); fread(f, ['*' p], m)", "v"},
                    {"f = fopen('data', 'r', m); fread(f, p)", "double(v)"},
                });
            }
        }
    }
}

TEST_F(Binary, ConvertsBetweenClasses) {
    const auto written = [](const std::string& arguments) {
        return "f = holding([], 'w'); fwrite(f, " + arguments + "); contents(f)";
    };
    // Without a precision, values are written as uint8 in column order, rounded and saturated: -1,
    // 300, 2.5 and NaN become 0, 255, 3 and 0. Saturation also applies when reading, where 255
    // becomes int8(127). Character 233 takes two bytes, 195 and 169, and reads back as one
    // element.
    expectCases({
        {written("[-1 2.5; 300 NaN]"), "[0 255 3 0]"},
        {written("[1+2i 3]"), "[1 3]"},
        {written("[0 7], 'bool'"), "[0 1]"},
        {written("[233 97], 'char', 'b'"), "[195 169 97]"},
        {"f = holding([195 169 97]); fread(f, 'char', 'b')", "[233; 97]"},
        {"f = holding([97 98]); fread(f, 'uint8=>char')", "['a'; 'b']"},
        {"f = holding([255 1]); fread(f, 'uint8=> bit8')", "int8([127; 1])"},
        {"f = holding([0 2]); double(fread(f, '*logical'))", "[0; 1]"},
        // 2^62 + 1 has no double.
        {"f = holding([64 0 0 0 0 0 0 1]); v = fread(f, 'int64=>uint64', 'b');" +
             written("v, 'int64'"),
         "[1 0 0 0 0 0 0 64]"},
        {"f = holding([], 'w+', 'b'); fwrite(f, 1:20000, 'int16'); fseek(f, 0, -1);"
         "fread(f, [1 Inf], 'int16')",
         "1:20000"},
    });
}

// Counts are in bytes here, so two doubles give 16. The fourth case goes on with the file of the
// third, where 3, 4 and 5 are left: 3 + 4 * 256 is 1027, and the lone 5 is filled up with a zero
// byte.
TEST_F(Binary, NoconvertCopiesBytes) {
    expectCases({
        {"f = holding([], 'w+', 'b'); fwrite(f, [1.5 -2], 'noconvert')", "16"},
        {"fseek(f, 0, -1); [a, n] = fread(f, 'noconvert'); {a, n}", "{[1.5; -2], 16}"},
        {"f = holding(1:5); fread(f, [1 2], '*noconvert')", "uint8([1; 2])"},
        {"fread(f, 'noconvert=>uint16')", "uint16([1027; 5])"},
        {"f = holding([0 2]); double(fread(f, 'noconvert=>bool'))", "[0; 1]"},
    });
}

TEST_F(Binary, ShapesTheResultBySize) {
    // The count is returned beside the array because it leaves out padding: five bytes read as [2
    // Inf] give a 2-by-3 matrix that ends in a 0, but a count of 5.
    const auto read = [](const std::string& arguments) {
        return "f = holding(1:5); [a, n] = fread(f, " + arguments + "); {a, n}";
    };
    // Fractions are cut off, so 2.9 reads two values and [0.5 Inf] reads none and leaves the
    // position at 0. A first column that is not filled stays short, as [9 2] shows, while later
    // ones are padded. Two-byte values drop an odd byte at the end: 1 + 2 * 256 is 513, 3 + 4 *
    // 256 is 1027, and the 5 is lost.
    expectCases({
        {read("2.9"), "{[1; 2], 2}"},
        {read("[2 2]"), "{[1 3; 2 4], 4}"},
        {read("[2 Inf]"), "{[1 3 5; 2 4 0], 5}"},
        {read("[2 9]"), "{[1 3 5; 2 4 0], 5}"},
        {read("[9 2]"), "{(1:5)', 5}"},
        {read("[1 9]"), "{1:5, 5}"},
        {read("sparse([1 2])"), "{[1 2], 2}"},
        {read("1e14, '*uint8'"), "{uint8(1:5)', 5}"},
        {read("1e300"), "{(1:5)', 5}"},
        {read("Inf, '*uint16'"), "{uint16([513; 1027]), 2}"},
        {read("[0 3], '*int8'"), "{int8([]), 0}"},
        {read("[0.5 Inf]"), "{[], 0}"},
        {"ftell(f)", "0"},
        {read("single(1), 'x'"), raises("KORVEX:FileIO:sizeMustBeDouble")},
    });
    // The last size is refused for its product, 2^48 elements, although each dimension alone is an
    // ordinary number.
    for (const char* size : {"[]", "-1", "NaN", "[Inf 2]", "[1; 2]", "[1 2 3]", "[2^24 2^24]"}) {
        expectCases({{read(size), raises("KORVEX:badsize_ka")}});
    }
}

TEST_F(Binary, ReadsMoreThanOneReservation) {
    std::string bytes(0x800000 + 3, 'x');
    // A distinct last byte shows that the tail arrives, and in its place.
    bytes.back() = 'y';
    writeFile("data", bytes);
    // After fgets has taken one byte, 2^23 + 2 remain, so the second size asks for just one more
    // than there is.
    for (const std::string size : {"Inf", "2^23 + 3", "1e12"}) {
        expectCases({{"f = fopen('data'); fgets(f, 1); a = fread(f, " + size +
                          ", '*uint8'); {numel(a), a(end - 1:end)}",
                      "{2^23 + 2, uint8('xy')'}"}});
    }
}

TEST_F(Binary, SkipsAfterEachGroupWhenReading) {
    // Position and end-of-file state are checked with the values, since a wrong gap after the last
    // group would not change the values.
    const auto read = [](const std::string& bytes, const std::string& arguments) {
        return "f = holding(" + bytes + "); a = fread(f, " + arguments +
               "); {double(a'), status(f), ftell(f), feof(f)}";
    };
    // With '2*uint8' and a skip of 3, ten bytes give 1 2, pass over 3 4 5, give 6 7 and pass over
    // 8 9 10. With nine bytes the last gap is cut short at 9. When the count ends inside a group,
    // the plain precision stops at 4, but the form with => still skips and stops at 5.
    expectCases({
        {read("1:10", "'2*uint8', 3"), "{[1 2 6 7], -4, 10, 1}"},
        {read("1:9", "Inf, '2* uint8=>uint8', 3, 'b'"), "{[1 2 6 7], -4, 9, 1}"},
        {read("1:10", "2, 'uint8', int8([1 7])"), "{[1 3], 0, 4, 0}"},
        {read("1:10", "3, '2*uint8', 1"), "{[1 2 4], 0, 4, 0}"},
        {read("1:10", "3, '2*uint8=>uint8', 1"), "{[1 2 4], 0, 5, 0}"},
        {read("1:10", "3, '2*uint8', 0"), "{[1 2 3], 0, 3, 0}"},
        {read("[1 zeros(1, 9000) 2 0]", "'uint8', 9000"), "{[1 2], -4, 9003, 1}"},
        // Gaps that end exactly at the end of the file, by seeking and by reading.
        {read("[1 zeros(1, 9000)]", "'uint8', 9000"), "{1, -4, 9001, 1}"},
        {read("[1 0 0]", "'uint8', 2"), "{1, -4, 3, 1}"},
        {read("1:10", "'uint8', int64(Inf)"), "{1, -4, 10, 1}"},
    });
}

// A gap keeps bytes that exist and fills with zeros past the end. Over 11:14 with a skip of 2, the
// 1 replaces 13, the next gap covers 14 and one new zero, and 2 follows. Skipped bytes are not in
// the returned count, and an endless skip writes nothing.
TEST_F(Binary, SkipsBeforeEachGroupWhenWriting) {
    expectCases({
        {"f = holding([], 'w'); fwrite(f, 1:2, 'uint8', 2); contents(f)", "[0 0 1 0 0 2]"},
        {"f = holding([], 'w'); [fwrite(f, uint8(1:5), '3*uint8', 1) contents(f)]",
         "[5, 0 1 2 3 0 4 5]"},
        {"f = holding(11:14, 'r+'); fwrite(f, 1:3, 'uint8', 2); contents(f)",
         "[11 12 1 14 0 2 0 0 3]"},
        {"f = holding([], 'W'); fwrite(f, 7:9); fwrite(f, 1, 'uint16', 1, 'b'); contents(f)",
         "[7 8 9 0 0 1]"},
        {"f = holding(7:9, 'a+'); fwrite(f, 1, 'uint8', 2); contents(f)", "[7 8 9 0 0 1]"},
        {"f = holding(7, 'r+'); fwrite(f, 1:2, 'uint8', 9000); contents(f)",
         "[7 zeros(1, 8999) 1 zeros(1, 9000) 2]"},
        {"f = holding(7, 'r+'); fread(f); [fwrite(f, 1, 'uint8', int64(Inf)) contents(f)]",
         "[0 7]"},
    });
}

TEST_F(Binary, ChecksItsArgumentsInOrder) {
    run("f = holding(1:9, 'r+');");
    // Calls with several bad arguments show which is checked first by the error they raise. The
    // order differs between the two functions: for a skip of -1 with format 'x', fread reports the
    // skip and fwrite the format.
    expectCases({
        {"fread(f, -1, 'x')", raises("KORVEX:badsize_ka")},
        {"fread(f, 'uint8', 'uint8', 0, 'n')", raises("KORVEX:FileIO:sizeMustBeDouble")},
        {"fread(f, 'x', -1, 'x')", raises("KORVEX:badprecision_ka")},
        {"fread(f, 1, 1)", raises("KORVEX:badprecision_ka")},
        {"fread(f, 'uint8', -1, 'x')", raises("KORVEX:badskip_ka")},
        {"fread(f, 1, 'uint8', 'x')", raises("KORVEX:badMachineFormat")},
        {"fwrite(f, {1}, 'x')", raises("KORVEX:fwrite:UnsupportedClass", "class cell")},
        {"fwrite(f, sparse(1))", raises("KORVEX:fwrite:UnsupportedAttribute")},
        {"fwrite(f, 1, 'uint8=>uint8', -1, 'x')", raises("KORVEX:badprecision_ka")},
        {"fwrite(f, 1, 'uint8', -1, 'x')", raises("KORVEX:badMachineFormat")},
    });
    // uint64(1) and true are refused for their class, since a double 1 is a valid skip.
    for (const std::string skip : {"2.5", "NaN", "1e300", "uint64(1)", "[]", "true"}) {
        expectCases({{"fwrite(f, 1, 'uint8', " + skip + ")", raises("KORVEX:badskip_ka")}});
    }
    // Several of these lie just past a limit: a repeat count of 0 or 2^31, 65 bits, or 9 bits in a
    // field of 8. A leading '*' cannot be combined with =>.
    for (const std::string precision : {"",           "*",
                                        "Double",     "char*2",
                                        "*4*uchar",   "4uchar",
                                        "0*int8",     "2147483648*int8",
                                        "bit",        "bit0",
                                        "bit-1",      "ubit65",
                                        "bit9in8",    "bit4in65",
                                        "bit4in",     "*int8=>int8",
                                        "int8=",      "int8=>",
                                        "int8=>x",    "int8=>int8=",
                                        "int8=>bit7", "int8=>bit8in8"}) {
        expectCases({{"fread(f, '" + precision + "')", raises("KORVEX:badprecision_ka")}});
    }
    // All calls above share one file opened for update. Position 0 followed by the bytes 1 to 9
    // shows that the refused calls neither moved in it nor wrote to it.
    expectCases({{"[ftell(f) contents(f)]", "0:9"}});
}

}  // namespace
}  // namespace korvex::test
