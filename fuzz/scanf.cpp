// The input is a format, and then what it scans: as a text, and as a file in one of several
// character sets, read by fscanf, fgets, and fscanf again. Its bytes, taken as characters of their
// own values, must read alike from each character set in which they are written, as they read
// from UTF-8: from units of UTF-16 or UTF-32, with a mark, or with a byte order that the mark or
// the name gives, and from EBCDIC, whose digits are not the bytes of ASCII.
#include <algorithm>
#include <bit>
#include <iterator>
#include <string>
#include <vector>

#include <unicode/ucnv.h>

#include "target.h"

namespace korvex::fuzz {
namespace {

using namespace std::string_view_literals;

struct FileForm {
    const char* encoding;
    std::string_view mark;
    /// The character set in which the bytes, as characters of their own values, are written; or
    /// null to write them as they are.
    const char* body;
};

constexpr const char* nativeUtf16 =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

constexpr FileForm fileForms[] = {
    {"UTF-8", "", nullptr},
    {"Shift_JIS", "", nullptr},
    {"UTF-16", "", nullptr},
    {"UTF-16", "", nativeUtf16},
    {"UTF-16", "\xFF\xFE", "UTF-16LE"},
    {"UTF-16", "\xFE\xFF", "UTF-16BE"},
    {"UTF-16LE", "", "UTF-16LE"},
    {"UTF-16BE", "", "UTF-16BE"},
    {"UTF-32", "", "UTF-32BE"},
    {"UTF-32", "\xFF\xFE\0\0"sv, "UTF-32LE"},
    {"UTF-32", "\0\0\xFE\xFF"sv, "UTF-32BE"},
    {"UTF-32LE", "", "UTF-32LE"},
    {"UTF-32BE", "", "UTF-32BE"},
    {"IBM037", "", "IBM037"},
};

/// The bytes as characters of their own values, in that character set.
std::string encoded(std::string_view bytes, const char* encoding) {
    std::string text(4 * bytes.size() + 4, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucnv_convert(encoding, "ISO-8859-1", text.data(), static_cast<int32_t>(text.size()),
                     bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    require(U_SUCCESS(status));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

/// What fscanf gives with a size, fgets the line where that left off, and fscanf the rest.
std::vector<ArrayPtr> scanFile(const FileForm& form, std::string_view text, const kaArray* format,
                               const kaArray* size) {
    const std::string body = form.body ? encoded(text, form.body) : std::string(text);
    writeBytes("input", std::string(form.mark) + body);
    Builtin("fclose")({textArray("all")});
    const ArrayPtr file = Builtin("fopen")(
        {textArray("input"), textArray("r"), textArray("n"), textArray(form.encoding)});
    std::vector<ArrayPtr> results = Builtin("fscanf").call(2, {file, format, size});
    const auto add = [&results](std::vector<ArrayPtr> more) {
        std::ranges::move(more, std::back_inserter(results));
    };
    add(Builtin("fgets").call(2, {file}));
    add(Builtin("fscanf").call(2, {file, format}));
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
    if (!form.body) return;

    constexpr FileForm utf8{"UTF-8", "", "UTF-8"};
    const std::vector<ArrayPtr> expected = scanFile(utf8, input, format.get(), size.get());
    require(std::ranges::equal(results, expected, [](const ArrayPtr& a, const ArrayPtr& b) {
        return sameValue(a.get(), b.get());
    }));
}

}  // namespace korvex::fuzz
