/*
 * Breaks a format into a list of items. Blanks only separate items, and the rest is either a
 * conversion or a run of literal text: "%d,%*s" gives an integer, a literal comma and a string
 * without output. Each helper that takes something removes it from the front of the view, so
 * `parseFormat` goes on where the last one stopped. An unknown conversion or an unclosed set fails
 * the whole format, as does a format without items.
 */
#include "fileio/textscan/format.h"

#include <algorithm>
#include <cstdint>

#include "korvex/ascii.h"

#include "fileio/textscan/options.h"

namespace Vantrel::FileIO {
namespace {

using Kind = TextscanItem::Kind;

struct Conversion {
    std::string_view letters;
    Kind kind;
    ClassId resultClass;
    const char* description;
};

/// The first that fits is taken, so a longer spelling comes before its beginning.
constexpr Conversion conversions[] = {
    {"d8", Kind::Number, ClassId::Int8, "integer"},
    {"d16", Kind::Number, ClassId::Int16, "integer"},
    {"d32", Kind::Number, ClassId::Int32, "integer"},
    {"d64", Kind::Number, ClassId::Int64, "integer"},
    {"d", Kind::Number, ClassId::Int32, "integer"},
    {"u8", Kind::Number, ClassId::Uint8, "unsigned integer"},
    {"u16", Kind::Number, ClassId::Uint16, "unsigned integer"},
    {"u32", Kind::Number, ClassId::Uint32, "unsigned integer"},
    {"u64", Kind::Number, ClassId::Uint64, "unsigned integer"},
    {"u", Kind::Number, ClassId::Uint32, "unsigned integer"},
    {"f32", Kind::Number, ClassId::Single, "floating point number"},
    {"f64", Kind::Number, ClassId::Double, "floating point number"},
    {"f", Kind::Number, ClassId::Double, "floating point number"},
    {"n", Kind::Number, ClassId::Double, "number"},
    {"c", Kind::Characters, ClassId::Char, "characters"},
    {"s", Kind::String, ClassId::Cell, "string"},
    {"q", Kind::Quoted, ClassId::Cell, "string"},
    {"[^", Kind::NegatedSet, ClassId::Cell, "string"},
    {"[", Kind::Set, ClassId::Cell, "string"},
};

bool startsWithDigit(std::string_view format) {
    return !format.empty() && isAsciiDigit(format[0]);
}

// A double percent sign is literal text. A lone one at the end counts as a conversion, which
// `takeConversion` then rejects.
bool startsWithConversion(std::string_view format) {
    return format.starts_with('%') && !format.starts_with("%%");
}

std::size_t takeNumber(std::string_view& format) {
    constexpr std::size_t largest = std::numeric_limits<std::int32_t>::max();
    std::size_t number = 0;
    for (; startsWithDigit(format); format.remove_prefix(1)) {
        // The cap holds at each step, so ten times the last value cannot overflow a 64-bit size.
        // Without digits the result is 0, as for the precision of %.f.
        number = std::min(10 * number + static_cast<std::size_t>(format[0] - '0'), largest);
    }
    return number;
}

/// `format` begins after the percent sign.
std::optional<TextscanItem> takeConversion(std::string_view& format) {
    TextscanItem item{.skip = false};
    for (;;) {
        // Modifiers come in any order, and the last of a kind counts. In %*5.2f there is no
        // output, the width is 5 and the precision 2; a minus has no effect.
        if (takePrefix(format, "*")) {
            item.skip = true;
        } else if (takePrefix(format, ".")) {
            item.precision = takeNumber(format);
        } else if (startsWithDigit(format)) {
            item.width = takeNumber(format);
        } else if (!takePrefix(format, "-")) {
            break;
        }
    }

    const auto* conversion = std::ranges::find_if(
        conversions, [&](const Conversion& each) { return takePrefix(format, each.letters); });
    if (conversion == std::end(conversions)) return std::nullopt;
    item.kind = conversion->kind;
    item.resultClass = conversion->resultClass;
    item.description = conversion->description;

    if (item.kind == Kind::Characters && item.width == TextscanItem::noLimit) item.width = 1;
    if (item.kind == Kind::Set || item.kind == Kind::NegatedSet) {
        // A bracket in the first place belongs to the set.
        const std::size_t end = format.find(']', 1);
        // After the opening bracket, "]ab]" is the set of ], a and b, while "]" alone is not
        // closed.
        if (end == std::string_view::npos) return std::nullopt;
        item.text = format.substr(0, end);
        item.set = CharSet(item.text);
        format.remove_prefix(end + 1);
    }
    return item;
}

TextscanItem takeLiteral(std::string_view& format) {
    TextscanItem item;
    while (!format.empty() && !startsWithConversion(format) &&
           defaultWhiteSpace.find(format[0]) == std::string_view::npos) {
        item.text += format[0];
        // A percent sign gets here only as the first of two, so removing both stays within the
        // text: "5%%" becomes 5%.
        format.remove_prefix(format[0] == '%' ? 2 : 1);
    }
    return item;
}

}  // namespace

std::optional<std::vector<TextscanItem>> parseFormat(std::string_view format) {
    std::vector<TextscanItem> items;
    for (;;) {
        format.remove_prefix(std::min(format.find_first_not_of(defaultWhiteSpace), format.size()));
        if (format.empty()) break;
        if (!startsWithConversion(format)) {
            // `format` begins with neither a blank nor a conversion, so the literal takes at least
            // one character and the loop moves on.
            items.push_back(takeLiteral(format));
            continue;
        }
        format.remove_prefix(1);
        auto item = takeConversion(format);
        if (!item) return std::nullopt;
        items.push_back(std::move(*item));
    }
    if (items.empty()) return std::nullopt;
    return items;
}

}  // namespace Vantrel::FileIO
