// What the parsers of the host and the library share. No locale and no Unicode table has a say.
#pragma once

#include <limits>
#include <string_view>
#include <type_traits>

constexpr bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool isAsciiLetter(char c) {
    return asciiLower(c) >= 'a' && asciiLower(c) <= 'z';
}

/// What a name is made of after its first letter.
constexpr bool isNameCharacter(char c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '_';
}

/// The value of a digit up to base 16; above any base for another character.
constexpr int digitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return std::numeric_limits<int>::max();
}

/// Takes `prefix` off the front of `text`, if it is there.
template <class Char>
constexpr bool takePrefix(std::basic_string_view<Char>& text,
                          std::type_identity_t<std::basic_string_view<Char>> prefix) {
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}
