// Characters in files of every character set.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <random>
#include <thread>

#include "korvex/unicode.h"

#include "file_fixture.h"

namespace korvex::test {
namespace {

using Encodings = FileTest;

struct Sample {
    std::string encoding, character, bytes;
};

const Sample samples[] = {
    {"windows-1250", "ő", "\xF5"},     {"windows-1251", "Ж", "\xC6"},
    {"windows-1252", "€", "\x80"},     {"windows-1253", "λ", "\xEB"},
    {"windows-1254", "ğ", "\xF0"},     {"windows-1257", "ā", "\xE2"},
    {"windows-932", "表", "\x95\x5C"}, {"windows-936", "中", "\xD6\xD0"},
    {"windows-949", "한", "\xC7\xD1"}, {"windows-950", "中", "\xA4\xA4"},
    {"Shift_JIS", "あ", "\x82\xA0"},   {"utf-8", "€", "\xE2\x82\xAC"},
    {"ISO-8859-1", "é", "\xE9"},       {"ISO-8859-2", "ő", "\xF5"},
    {"ISO-8859-3", "ĉ", "\xE6"},       {"ISO-8859-4", "ā", "\xE0"},
    {"ISO-8859-9", "ğ", "\xF0"},       {"ISO-8859-13", "ā", "\xE2"},
    {"ISO-8859-15", "€", "\xA4"},      {"US-ASCII", "~", "~"},
    {"EUC-JP", "あ", "\xA4\xA2"},      {"GBK", "中", "\xD6\xD0"},
    {"Big5", "中", "\xA4\xA4"},
};

TEST_F(Encodings, ThatAreSupportedWriteAndReadWithoutAWarning) {
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.encoding);
        run("e = '" + sample.encoding + "'; c = '" + sample.character + "';");
        expectCases({
            {"f = fopen('data', 'w+', 'n', e); fwrite(f, ['a' c 10 c 'b'], 'char')", "5"},
            {"fseek(f, 0, -1); {fgets(f), ftell(f), fread(f, [1 Inf], '*char')}",
             "{['a' c 10], " + std::to_string(sample.bytes.size() + 2) + ", [c 'b']}"},
        });
        EXPECT_EQ(readFile("data"), "a" + sample.bytes + "\n" + sample.bytes + "b");
    }
}

// Lines of every length about a block of the search for their ends, with characters beyond ASCII
// at every place in the blocks, each ending another way, inside the file and at its end.
TEST_F(Encodings, GiveLinesOfAnyLengthAndEnding) {
    constexpr const char* ends[] = {"\n", "\r", "\r\n", "\n\r"};
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.encoding);
        for (std::size_t length = 0; length < 40; ++length) {
            std::string text(length, static_cast<char>('a' + length % 26));
            std::string encoded = text;
            if (length % 3 == 1) {
                text.insert(length / 2, sample.character);
                encoded.insert(length / 2, sample.bytes);
            }
            const std::string end = ends[length % 4];
            for (const bool last : {false, true}) {
                writeFile("data", encoded + end + (last ? "" : "zzz"));
                std::vector<std::string> lines = {text + end};
                if (!last) lines.push_back("zzz");

                const ArrayPtr read =
                    valueOf("f = fopen('data', 'r', 'n', '" + sample.encoding +
                            "'); c = {}; s = fgets(f);"
                            "while ischar(s), c{end + 1} = s; s = fgets(f); end; fclose(f); c");
                ASSERT_EQ(kaGetNumberOfElements(read), lines.size()) << length;
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    EXPECT_EQ(kaArrayToStdString(kaGetCell(read, i)), lines[i]) << length;
                }
            }
        }
    }
}

TEST_F(Encodings, ThatAreOnlyKnownWarnAndWork) {
    expectCases({
        {"f = holding([], 'w', 'n', 'UTF-16');", warns("KORVEX:iofun:UnsupportedEncoding")},
        {"[fwrite(f, 'a€', 'char') fprintf(f, '%d', 7) contents(f)]", "[2 2, 97 0 172 32 55 0]"},
        // The byte-order mark says little-endian, which must outlast the surrogate pair.
        {"f = holding([255 254 61 216 0 222 10 0 98 0], 'r', 'n', 'UTF-16');"
         "{double(fgets(f)), fgets(f)}",
         warns("KORVEX:iofun:UnsupportedEncoding", "{[26 10], 'b'}")},
        // Without a mark, UTF-16 is read in the order in which it was written.
        {"f = fopen('u', 'w', 'n', 'UTF-16'); fprintf(f, 'hi\\n'); fclose(f);"
         "f = fopen('u', 'r', 'n', 'UTF-16'); fread(f, [1 Inf], '*char')",
         warns("KORVEX:iofun:UnsupportedEncoding", "['hi' 10]")},
        {"f = holding([254 255 0 104 216 61 222 0 0 105], 'r', 'n', 'UTF-16'); fgets(f)",
         warns("KORVEX:iofun:UnsupportedEncoding", "['h' 26 'i']")},
    });
}

// Where the bytes are not the text, numbers are read from the characters, and a scan takes and
// leaves the same characters as in UTF-8.
TEST_F(Encodings, ThatAreNotAsciiReadNumbersAsUtf8Does) {
    struct Form {
        std::string encoding, mark, body;
    };
    const std::string native = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
    const Form forms[] = {
        {"UTF-16", "", native},
        {"UTF-16", "\xFF\xFE", "UTF-16LE"},
        {"UTF-16", "\xFE\xFF", "UTF-16BE"},
        {"UTF-16BE", "", "UTF-16BE"},
        {"UTF-32", std::string("\xFF\xFE\0\0", 4), "UTF-32LE"},
        {"UTF-32", std::string("\0\0\xFE\xFF", 4), "UTF-32BE"},
        {"UTF-32", "", "UTF-32BE"},
        {"ibm-037", "", "ibm-037"},
    };
    // Numbers of every length up to 12 digits, long enough to cross the stream's first windows
    // at every place of a number.
    std::string across;
    for (int k = 0; across.size() < 40'000; ++k)
        across += std::string(1 + k % 12, '1' + k % 9) + ' ';
    const std::string texts[] = {across,
                                 "12 34 5.5\n",
                                 " +017x",
                                 "-x 5",
                                 "0x1Fg 1.e3",
                                 "-.5e2,1e999 -Inf nan",
                                 "%7 %%8",
                                 "9223372036854775808 \xC3\xA9"
                                 "7",
                                 "\t\v\n1"};
    const std::string formats[] = {"%d", "%f", "%i", "%x", "%2d", "%%%d", "%lu", "%d%s"};

    run("warning('off', 'KORVEX:iofun:UnsupportedEncoding');");
    const auto scan = [this](const std::string& encoding, const std::string& format) {
        return valueOf("f = fopen('data', 'r', 'n', '" + encoding + "'); [a, n] = fscanf(f, '" +
                       format + "'); r = {a, n, fread(f, [1 Inf], '*char')}; fclose(f); r");
    };
    using Vantrel::I18N::UnicodeConverterX;
    for (const std::string& text : texts) {
        const std::u16string units = UnicodeConverterX::getThreadSpecific("UTF-8").toUnicode(text);
        for (const std::string& format : formats) {
            writeFile("data", text);
            const ArrayPtr expected = scan("UTF-8", format);
            for (const Form& form : forms) {
                SCOPED_TRACE(form.encoding + " " + form.body + ": " + format + " of " + text);
                writeFile(
                    "data",
                    form.mark + UnicodeConverterX::getThreadSpecific(form.body).fromUnicode(units));
                EXPECT_TRUE(sameValue(scan(form.encoding, format).get(), expected.get()));
            }
        }
    }
}

// A byte-order mark is read as no character, also when the first character is given back, and
// again after a return to the start.
TEST_F(Encodings, TakeAByteOrderMarkForNoCharacter) {
    struct Form {
        std::string encoding;
        int width;
        bool bigEndian;
    };
    // The bytes of the text in the form, after its mark, as a K row.
    const auto encoded = [](std::u32string_view text, const Form& form) {
        const auto units = [&](unsigned value) {
            std::string row;
            for (int k = 0; k < form.width; ++k) {
                const int shift = 8 * (form.bigEndian ? form.width - 1 - k : k);
                row += ' ' + std::to_string((value >> shift) & 0xFF);
            }
            return row;
        };
        std::string numbers = "[" + units(0xFEFF);
        for (const char32_t c : text) numbers += units(c);
        return numbers + "]";
    };
    for (const Form& form : {Form{"UTF-16", 2, false}, Form{"UTF-16", 2, true},
                             Form{"UTF-32", 4, false}, Form{"UTF-32", 4, true}}) {
        SCOPED_TRACE(form.encoding + (form.bigEndian ? " big-endian" : " little-endian"));
        const auto open = [&](std::u32string_view text) {
            return "f = holding(" + encoded(text, form) + ", 'r', 'n', '" + form.encoding + "');";
        };
        expectCases({
            {open(U"ab 12\n") + "double(fscanf(f, '%s'))",
             warns("KORVEX:iofun:UnsupportedEncoding", "[97 98 49 50]")},
            {"fseek(f, 0, -1); double(fgets(f))", "[97 98 32 49 50 10]"},
            {"fseek(f, 0, -1); fread(f, [1 Inf], '*char')", "['ab 12' 10]"},
            {"fseek(f, 0, -1); fscanf(f, '%c')", "['ab 12' 10]"},
            {"fseek(f, 0, -1); {fscanf(f, '%[a-z]'), ftell(f)}",
             "{'ab', " + std::to_string(3 * form.width) + "}"},
            {"fseek(f, 0, -1); [a, n] = fscanf(f, 'ab%d'); {a, n, ftell(f)}",
             "{12, 1, " + std::to_string(6 * form.width) + "}"},
            {open(U"7 8") + "fscanf(f, '%d')", warns("KORVEX:iofun:UnsupportedEncoding", "[7; 8]")},
            // A character beyond ASCII is no digit and no blank, whatever its low byte is.
            {open(U"\u01305 7") + "[a, n] = fscanf(f, '%d'); {a, n, ftell(f)}",
             warns("KORVEX:iofun:UnsupportedEncoding",
                   "{[], 0, " + std::to_string(form.width) + "}")},
            {open(U"1\u01305 7") + "[a, n] = fscanf(f, '%d'); {a, n}",
             warns("KORVEX:iofun:UnsupportedEncoding", "{1, 1}")},
            {open(U"1\u01202") + "[a, n] = fscanf(f, '%d'); {a, n}",
             warns("KORVEX:iofun:UnsupportedEncoding", "{1, 1}")},
        });
    }
}

// An unpaired surrogate is one character of its own unit: what is read after it, or given back,
// starts at the unit that follows.
TEST_F(Encodings, ReadTheUnitAfterAnUnpairedSurrogateWhole) {
    // "1", a first half alone, "2 3", after a mark.
    for (const char* bytes :
         {"[255 254 49 0 0 216 50 0 32 0 51 0]", "[254 255 0 49 216 0 0 50 0 32 0 51]"}) {
        SCOPED_TRACE(bytes);
        expectCases({
            {"f = holding(" + std::string(bytes) +
                 ", 'r', 'n', 'UTF-16'); [a, n] = fscanf(f, '%d'); {a, n, ftell(f)}",
             warns("KORVEX:iofun:UnsupportedEncoding", "{1, 1, 4}")},
            {"{double(fscanf(f, '%c', 1)), ftell(f)}", "{65533, 6}"},
            {"[a, n] = fscanf(f, '%d'); {a, n, ftell(f)}", "{[2; 3], 2, 12}"},
            {"fseek(f, 0, -1); {double(fscanf(f, '%s')), ftell(f)}", "{[49 65533 50 51], 12}"},
            {"fseek(f, 2, -1); {double(fscanf(f, '%1s', 3)), ftell(f)}", "{[49 65533 50], 8}"},
        });
    }
}

// Data that arrives in pieces cut within a unit is read as if it had come at once.
TEST_F(Encodings, ReadNumbersOfUnitsThatArriveInHalves) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    const std::jthread writer([] {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        int pipe = -1;
        while ((pipe = open("pipe", O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        if (pipe < 0) return;
        // A mark, "1" and the first byte of "2"; the rest comes once the reader has taken these.
        const std::string_view first(
            "\xFF\xFE"
            "1\0"
            "2",
            5);
        const std::string_view rest(
            "\0 \0"
            "3\0",
            5);
        if (write(pipe, first.data(), first.size()) == 5) {
            int waiting = 1;
            while (ioctl(pipe, FIONREAD, &waiting) == 0 && waiting > 0 &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(1ms);
            }
            std::this_thread::sleep_for(50ms);
            fcntl(pipe, F_SETFL, 0);
            EXPECT_EQ(write(pipe, rest.data(), rest.size()), 5);
        }
        close(pipe);
    });
    expectCases({
        {"f = fopen('pipe', 'r', 'n', 'UTF-16'); [a, n] = fscanf(f, '%d'); {a, n}",
         warns("KORVEX:iofun:UnsupportedEncoding", "{[12; 3], 2}")},
    });
}

// A first half alone at the end of the data is read again as it was when it is given back, in
// the byte order that the mark or the default gave.
TEST_F(Encodings, GiveBackAnUnpairedSurrogateAtTheEndInItsByteOrder) {
    struct Form {
        std::string encoding, mark;
        bool bigEndian;
    };
    for (const Form& form : {Form{"UTF-16", "", false}, Form{"UTF-16", "255 254", false},
                             Form{"UTF-16", "254 255", true}, Form{"UTF-16LE", "", false},
                             Form{"UTF-16BE", "", true}}) {
        SCOPED_TRACE(form.encoding + " " + form.mark);
        // The bytes of the units, after the mark, as a K row.
        const auto open = [&](std::initializer_list<unsigned> units, std::string_view tail = "") {
            std::string row = "[" + form.mark;
            for (const unsigned unit : units) {
                const unsigned low = unit & 0xFF, high = unit >> 8;
                row += " " + std::to_string(form.bigEndian ? high : low) + " " +
                       std::to_string(form.bigEndian ? low : high);
            }
            return "f = holding(" + row + " " + std::string(tail) + "], 'r', 'n', '" +
                   form.encoding + "');";
        };
        const std::string read = "double(fscanf(f, '%s %c'))";
        const auto unsupported = [](std::string value) {
            return warns("KORVEX:iofun:UnsupportedEncoding", std::move(value));
        };
        expectCases({
            {open({'A', ' ', 0xD800}) + read, unsupported("[65 65533]")},
            {open({'A', ' ', 0xD800}, "55") + read, unsupported("[65 65533]")},
            {open({'A', '\r', 0xD800}) + "{double(fgets(f)), double(fgets(f)), fgets(f)}",
             unsupported("{[65 13], 65533, -1}")},
        });
    }
}

TEST_F(Encodings, SubstituteWhatTheyCannotExpress) {
    const auto read = [](const std::string& bytes) {
        return "f = holding(" + bytes + "); fread(f, [1 Inf], 'char')";
    };
    expectCases({
        {read("[240 159 152 128 97]"), "[26 97]"},
        {read("[97 226 130]"), "[97 65533]"},
        {"f = holding([233 10 88]); {double(fgets(f)), fgets(f)}", "{[65533 10], 'X'}"},
        {"f = holding([], 'w', 'n', 'US-ASCII'); [fwrite(f, 'é😀a', 'char') contents(f)]",
         "[4, 26 26 97]"},
        {"f = holding([], 'w'); fwrite(f, 55357, 'char'); fwrite(f, [56832 97], 'char');"
         "contents(f)",
         "[240 159 152 128 97]"},
    });
}

TEST_F(Encodings, WithShiftStatesSurviveLookingAhead) {
    // The byte 0x10 selects the window that is selected already.
    writeFile("data", "a\n" + std::string(20000, '\x10') + "b");
    expectCases({{"f = fopen('data', 'r', 'n', 'SCSU'); [fgets(f) fgets(f)]",
                  warns("KORVEX:iofun:UnsupportedEncoding", "['a' 10 'b']")}});
}

// However reading is cut into calls, no byte of a damaged file is lost or read twice.
TEST_F(Encodings, DecodeAnyBytesAsTheConverterDoesAtOnce) {
    std::mt19937 random(1);
    std::string bytes(5000, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() % 4 == 0 ? 0x8F : random());
    writeFile("data", bytes);

    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.encoding);
        std::u16string expected =
            Vantrel::I18N::UnicodeConverterX::getThreadSpecific(sample.encoding).toUnicode(bytes);
        std::erase_if(expected, [](char16_t unit) { return (unit & 0xFC00) == 0xDC00; });
        for (char16_t& unit : expected) unit = (unit & 0xFC00) == 0xD800 ? 0x1A : unit;

        for (const std::string next : {"fread(f, [1 Inf], '*char')", "fread(f, 1, '*char')",
                                       "fread(f, [1 3], '*char')", "fgets(f)"}) {
            const ArrayPtr text =
                valueOf("f = fopen('data', 'r', 'n', '" + sample.encoding +
                        "'); s = ''; while ~feof(f), s = [s " + next + "]; end; fclose(f); s");
            EXPECT_TRUE(kaGetChars(text) == expected) << next;
        }
    }
}

}  // namespace
}  // namespace korvex::test
