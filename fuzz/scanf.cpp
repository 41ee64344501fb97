// The input is a format, and then what it scans: as a text, and as a file in one of several
// character sets. An ASCII text must scan from UTF-16, in either byte order and with or without a
// mark, as it scans from UTF-8.
#include <algorithm>
#include <array>
#include <bit>
#include <string>

#include "target.h"

namespace korvex::fuzz {
namespace {

enum class Body { AsItIs, LittleEndian, BigEndian };

struct FileForm {
    const char* encoding;
    std::string_view mark;
    Body body;
};

constexpr Body nativeOrder =
    std::endian::native == std::endian::little ? Body::LittleEndian : Body::BigEndian;

constexpr FileForm fileForms[] = {
    {"UTF-8", "", Body::AsItIs},
    {"Shift_JIS", "", Body::AsItIs},
    {"UTF-16", "", Body::AsItIs},
    {"UTF-16", "", nativeOrder},
    {"UTF-16", "\xFF\xFE", Body::LittleEndian},
    {"UTF-16", "\xFE\xFF", Body::BigEndian},
};

/// The bytes as UTF-16 units of their own values, in that byte order.
std::string widened(std::string_view bytes, Body order) {
    std::string units;
    for (const char byte : bytes) {
        const std::array<char, 2> unit{byte, '\0'};
        if (order == Body::LittleEndian)
            units.append(unit.begin(), unit.end());
        else
            units.append(unit.rbegin(), unit.rend());
    }
    return units;
}

/// What fscanf gives with a size and then, where that left off, without.
std::vector<ArrayPtr> scanFile(const FileForm& form, std::string_view text, const kaArray* format,
                               const kaArray* size) {
    const std::string body =
        form.body == Body::AsItIs ? std::string(text) : widened(text, form.body);
    writeBytes("input", std::string(form.mark) + body);
    Builtin("fclose")({textArray("all")});
    const ArrayPtr file = Builtin("fopen")(
        {textArray("input"), textArray("r"), textArray("n"), textArray(form.encoding)});
    std::vector<ArrayPtr> results = Builtin("fscanf").call(2, {file, format, size});
    for (ArrayPtr& result : Builtin("fscanf").call(2, {file, format})) {
        results.push_back(std::move(result));
    }
    return results;
}

}  // namespace

void fuzzOne(std::string_view input) {
    const ArrayPtr format = textArray(takeField(input));
    const ArrayPtr text = textArray(input);
    const ArrayPtr size(kaCreateDoubleMatrix(1, 2));
    std::ranges::fill(kaWritableElements<double>(size.get()), 2);
    Builtin("sscanf").call(4, {text, format});
    Builtin("sscanf").call(4, {text, format, size});

    const FileForm& form = fileForms[input.size() % std::size(fileForms)];
    const std::vector<ArrayPtr> results = scanFile(form, input, format.get(), size.get());
    const auto isAscii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (form.body == Body::AsItIs || !std::ranges::all_of(input, isAscii)) return;

    const std::vector<ArrayPtr> expected = scanFile(fileForms[0], input, format.get(), size.get());
    require(std::ranges::equal(results, expected, [](const ArrayPtr& a, const ArrayPtr& b) {
        return sameValue(a.get(), b.get());
    }));
}

}  // namespace korvex::fuzz
