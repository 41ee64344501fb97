/*
 * Decodes UTF-8 text character by character and adds up the columns that each takes, judged by its
 * Unicode properties.
 */
#include "io/text_width.h"

#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace korvex::io {
namespace {

/// A stray byte, whose code is negative, is shown as one character.
std::size_t widthOfCharacter(UChar32 code) {
    // ASCII and stray bytes leave here, before the property lookups.
    if (code < 0x80) return 1;
    // Non-spacing and enclosing marks are drawn over the character before them.
    if (U_GET_GC_MASK(code) & (U_GC_MN_MASK | U_GC_ME_MASK)) return 0;
    const int width = u_getIntPropertyValue(code, UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
}

}  // namespace

std::size_t widthOf(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        UChar32 code = 0;
        // Moves `i` past the character itself, so the loop has no step of its own.
        U8_NEXT(bytes, i, text.size(), code);
        width += widthOfCharacter(code);
    }
    return width;
}

}  // namespace korvex::io
