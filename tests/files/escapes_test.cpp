// The backslash escapes that every format may hold.

#include "support/k_test.h"

namespace korvex::test {
namespace {

using Escapes = KTest;

TEST_F(Escapes, BecomeOneCharacterOrCutTheFormat) {
    const auto codes = [](std::string_view format) {
        return "double(sprintf(" + literal(format) + "))";
    };
    // The text before the bad escape survives with a warning, and what follows it is dropped: 'a'
    // stays as 97, 'b' is lost.
    const auto cuts = [](const std::string& mnemonic) {
        return warns("KORVEX:printf:" + mnemonic, "97");
    };
    // Octal digits are taken as far as they go, so \000101 is 65 and the 8 after it stands for
    // itself. \200000 is 65536, one more than a character can hold.
    expectCases({
        {codes(R"(\n\t\f\r\\\'\"\?\a\b\v)"), "[10 9 12 13 92 39 34 63 7 8 11]"},
        {codes(R"(\0001018\177777)"), "[65 56 65535]"},
        {codes(R"(\x41g\xfFfF)"), "[65 103 65535]"},
        {codes(R"(a\0b)"), "97"},
        {codes(R"(a\8b)"), cuts("OctalCharCodeInvalid")},
        {codes(R"(a\200000b)"), cuts("OctalCharCodeOutOfRange")},
        {codes(R"(a\x-1)"), cuts("HexCharCodeInvalid")},
        {codes(R"(a\x)"), cuts("HexCharCodeInvalid")},
        {codes(R"(a\x100000000000000041)"), cuts("HexCharCodeOutOfRange")},
        {codes(R"(a\)"), cuts("BadEscapeSequenceInFormat")},
    });
}

}  // namespace
}  // namespace korvex::test
