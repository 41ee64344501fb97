/*
 * Converts between UTF-8 bytes and UTF-16, and classifies, folds and cuts text. Bytes that are not
 * valid UTF-8 are not lost: each becomes a lone low surrogate, which the way back turns into the
 * same byte again. Both directions handle the leading ASCII in bulk and decode one character at a
 * time only from the first other unit on. The string versions reserve for the worst case, call the
 * buffer versions and shrink to the length returned.
 */
#include "korvex/unicode.h"

#include <algorithm>
#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "korvex/ascii.h"
#include "korvex/ascii_blocks.h"

namespace {

constexpr char16_t strayByteBase = 0xDC00;
constexpr UChar32 replacementCharacter = 0xFFFD;
/// Below this many bytes, one pass that widens ASCII as it finds it is quicker than two.
constexpr std::size_t shortestBlockText = 16;

// Only U+DC80 to U+DCFF count, because a byte below 0x80 is valid by itself and is never stray.
constexpr bool standsForStrayByte(UChar32 c) {
    return c >= strayByteBase + 0x80 && c <= strayByteBase + 0xFF;
}

UChar32 codePoint(char32_t c) {
    return static_cast<UChar32>(c);
}

/// A mapping that leaves the basic plane cannot be stored in one unit, and is not made.
char16_t mappedUnit(char16_t c, UChar32 mapped) {
    return U_IS_BMP(mapped) ? static_cast<char16_t>(mapped) : c;
}

}  // namespace

// `out` needs room for `text.size()` units. No byte gives more than one unit: even a four-byte
// character becomes just a surrogate pair.
std::size_t lcp_to_utf16_n(std::string_view text, char16_t* out) noexcept {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t length = 0;
    if (text.size() < shortestBlockText) {
        for (; length < text.size() && bytes[length] < 0x80; ++length) out[length] = bytes[length];
    } else {
        length = asciiPrefixLength(text, false);
        widenAscii(text.substr(0, length), out);
    }
    // Up to here input and output run level; after the first longer character `length` falls
    // behind `i`.
    for (std::size_t i = length; i < text.size();) {
        if (bytes[i] < 0x80) {
            out[length++] = bytes[i++];
            continue;
        }
        const std::size_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, text.size(), c);
        if (c < 0) {
            c = strayByteBase + bytes[start];
            // U8_NEXT may have passed several bytes of a broken sequence. Going back makes each
            // one stray by itself: E2 82 41 gives DCE2, DC82 and 0041.
            i = start + 1;
        }
        U16_APPEND_UNSAFE(out, length, c);
    }
    return length;
}

std::size_t utf16_to_lcp_n(std::u16string_view text, char* out) noexcept {
    std::size_t length = narrowAscii(text, out);
    for (std::size_t i = length; i < text.size();) {
        UChar32 c = 0;
        U16_NEXT(text, i, text.size(), c);
        if (c < 0x80 || standsForStrayByte(c)) {
            // The cast keeps the low byte, so U+DCE2 becomes E2 again.
            out[length++] = static_cast<char>(c);
        } else {
            // Any other unpaired surrogate has no valid UTF-8 form.
            U8_APPEND_UNSAFE(out, length, U_IS_SURROGATE(c) ? replacementCharacter : c);
        }
    }
    return length;
}

std::u16string lcp_to_utf16(std::string_view text) {
    std::u16string converted(text.size(), u'\0');
    converted.resize(lcp_to_utf16_n(text, converted.data()));
    return converted;
}

std::string utf16_to_lcp(std::u16string_view text) {
    // One unit takes at most three bytes, and a surrogate pair takes four for its two units.
    std::string converted(utf16_is_7bit(text) ? text.size() : 3 * text.size(), '\0');
    converted.resize(utf16_to_lcp_n(text, converted.data()));
    return converted;
}

std::string_view utCutText(std::string_view text, std::size_t maxBytes) noexcept {
    if (text.size() <= maxBytes) return text;
    // Backs up to the start of the character that the cut would split: "a" and a three-byte
    // character cut at 3 leave "a". It gives up after three steps, so a run of stray trail bytes
    // is not eaten whole.
    std::size_t end = maxBytes;
    while (end > 0 && maxBytes - end < U8_MAX_LENGTH - 1 && U8_IS_TRAIL(text[end])) --end;
    return text.substr(0, end);
}

bool utf16_is_7bit(std::u16string_view text) noexcept {
    // A bit above the seventh in any unit survives the OR, so one comparison at the end settles
    // it. Empty text passes.
    unsigned bits = 0;
    for (const char16_t unit : text) bits |= unit;
    return bits < 0x80;
}

bool utEqualsIgnoringCase(std::string_view a, std::string_view b) noexcept {
    return std::ranges::equal(a, b, {}, asciiLower, asciiLower);
}

std::string utLowerCase(std::string_view text) {
    std::string lowered(text);
    std::ranges::transform(lowered, lowered.begin(), asciiLower);
    return lowered;
}

// clang-format off
bool vlu_isalnum(char32_t c) noexcept { return u_isalnum(codePoint(c)); }
bool vlu_isalpha(char32_t c) noexcept { return u_isalpha(codePoint(c)); }
bool vlu_iscntrl(char32_t c) noexcept { return u_isISOControl(codePoint(c)); }
bool vlu_isdigit(char32_t c) noexcept { return u_isdigit(codePoint(c)); }
bool vlu_isgraph(char32_t c) noexcept { return u_isgraph(codePoint(c)); }
bool vlu_islower(char32_t c) noexcept { return u_islower(codePoint(c)); }
bool vlu_isprint(char32_t c) noexcept { return u_isprint(codePoint(c)); }
bool vlu_ispunct(char32_t c) noexcept { return u_ispunct(codePoint(c)); }
bool vlu_isupper(char32_t c) noexcept { return u_isupper(codePoint(c)); }
bool vlu_isxdigit(char32_t c) noexcept { return u_isxdigit(codePoint(c)); }
// clang-format on

bool vlu_isspace(char32_t c) noexcept {
    if (c < 0x80) return isAsciiSpace(static_cast<char>(c));
    return u_isUWhiteSpace(codePoint(c));
}

bool vlu_isbreakablespace(char32_t c) noexcept {
    // The three exceptions are the no-break, figure and narrow no-break spaces, which Unicode
    // counts as white space.
    return vlu_isspace(c) && c != U'\u00A0' && c != U'\u2007' && c != U'\u202F';
}

char16_t vlu_tolower(char16_t c) noexcept {
    return mappedUnit(c, u_tolower(c));
}

// One character maps to one character, so the German sharp s stays as it is.
char16_t vlu_toupper(char16_t c) noexcept {
    return mappedUnit(c, u_toupper(c));
}
