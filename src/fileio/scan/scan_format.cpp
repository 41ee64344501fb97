#include "fileio/scan/scan_format.h"

#include <algorithm>

#include "korvex/ascii.h"

#include "fileio/stream/escapes.h"

namespace Vantrel::FileIO {
namespace {

// Each function takes what it parses off the front of `rest`. A null piece is a format error.

/// After the '['. A ']' is a member when it is the first.
ScanPiece charSetPiece(std::u16string_view& rest, const finPieceSpec& spec) {
    const std::size_t end = rest.find(u']', rest.starts_with(u'^') ? 2 : 1);
    if (end == rest.npos) return nullptr;
    const std::u16string_view set = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return makeSetPiece(set, spec);
}

SUB_FORMAT sizeModifier(std::u16string_view& rest) {
    if (takePrefix(rest, u"h")) return SUB_FORMAT::Short;
    return takePrefix(rest, u"l") ? SUB_FORMAT::Long : SUB_FORMAT::None;
}

/// False for a width below 1.
bool starAndWidth(std::u16string_view& rest, finPieceSpec& spec) {
    spec.suppress = takePrefix(rest, u"*");
    const auto [width, length] = parseDecimal(rest);
    if (length == 0) return true;
    if (width < 1) return false;
    spec.item.width = static_cast<std::size_t>(width);
    rest.remove_prefix(length);
    return true;
}

/// After the '%'.
ScanPiece directivePiece(std::u16string_view& rest, std::size_t percentSigns) {
    finPieceSpec spec{.item = {.percentSigns = percentSigns}};
    if (!starAndWidth(rest, spec)) return nullptr;
    if (takePrefix(rest, u"[")) return charSetPiece(rest, spec);

    const SUB_FORMAT modifier = sizeModifier(rest);
    if (rest.empty()) return nullptr;
    const char16_t letter = rest.front();
    rest.remove_prefix(1);
    return makeScanPiece(letter, modifier, spec);
}

/// "%%" is literal text only beside other literal text. On its own it belongs to the directive
/// that follows, and with none to follow it is an error.
ScanPiece nextPiece(std::u16string_view& rest) {
    const std::u16string_view start = rest;
    std::size_t percentSigns = 0;
    while (takePrefix(rest, u"%%")) ++percentSigns;
    if (rest.empty()) return nullptr;
    if (takePrefix(rest, u"%")) return directivePiece(rest, percentSigns);

    do {
        rest.remove_prefix(std::min(rest.find(u'%'), rest.size()));
    } while (takePrefix(rest, u"%%"));
    return makeLiteralPiece(start.substr(0, start.size() - rest.size()));
}

}  // namespace

scanFormat parseScanFormat(std::u16string_view format) {
    scanFormat parsed;
    do {
        ScanPiece piece = nextPiece(format);
        if (!piece) {
            piece = makeErrorPiece();
            format = {};
        }
        if (piece->outputClass() != ClassId::Char) parsed.allText = false;
        parsed.pieces.push_back(std::move(piece));
    } while (!format.empty());
    return parsed;
}

}  // namespace Vantrel::FileIO
