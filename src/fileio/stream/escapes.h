// The backslash escapes of formats, and the numbers inside escapes and conversions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Vantrel::FileIO {

struct ParsedInteger {
    std::int32_t value;  ///< Saturated.
    std::size_t length;  ///< Units read; 0 when there is no digit.
};

/// Reads the optional minus sign and the digits that begin `text`.
ParsedInteger parseIntegerInBase(std::u16string_view text, int base);

inline ParsedInteger parseOctal(std::u16string_view text) {
    return parseIntegerInBase(text, 8);
}
inline ParsedInteger parseDecimal(std::u16string_view text) {
    return parseIntegerInBase(text, 10);
}
inline ParsedInteger parseHexadecimal(std::u16string_view text) {
    return parseIntegerInBase(text, 16);
}

/// Replaces the escapes of a format. A format ends at its first NUL, also one that an escape
/// yields. At a bad escape this warns, cuts the format there and returns false.
bool processEscapes(std::u16string& format);

}  // namespace Vantrel::FileIO
