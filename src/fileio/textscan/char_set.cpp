/*
 * Splits UTF-8 text into characters and builds sets of them, in which a string lists the members
 * and a table repeats the ASCII ones so that asking about those needs no search.
 */
#include "fileio/textscan/char_set.h"

#include <algorithm>
#include <cstdint>

#include <unicode/utf8.h>

namespace Vantrel::FileIO {

Utf8Char firstCharOf(std::string_view text) {
    if (text.empty()) return {};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t size = 0;
    UChar32 code = 0;
    U8_NEXT(bytes, size, text.size(), code);
    // The code of a stray byte is the lone surrogate that the host's text has for it.
    if (code < 0) return {char32_t{0xDC00} + bytes[0], 1};
    return {static_cast<char32_t>(code), size};
}

CharSet::CharSet(std::string_view characters) {
    while (const Utf8Char c = firstCharOf(characters)) {
        add(c.code);
        characters.remove_prefix(c.size);
    }
}

void CharSet::add(char32_t code) {
    // The test keeps `members_` free of duplicates. An ASCII code must be in both places, as
    // `contains` reads the table for it and the set operations walk the string.
    if (contains(code)) return;
    members_ += code;
    if (code < ascii_.size()) ascii_[code] = true;
}

bool CharSet::intersects(const CharSet& other) const {
    return std::ranges::any_of(members_, [&](char32_t code) { return other.contains(code); });
}

CharSet CharSet::operator+(const CharSet& other) const {
    CharSet sum = *this;
    for (const char32_t code : other.members_) sum.add(code);
    return sum;
}

CharSet CharSet::operator-(const CharSet& other) const {
    CharSet rest;
    for (const char32_t code : members_) {
        if (!other.contains(code)) rest.add(code);
    }
    return rest;
}

}  // namespace Vantrel::FileIO
