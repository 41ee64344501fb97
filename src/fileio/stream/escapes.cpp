/*
 * Turns the backslash escapes of a UTF-16 format into characters, in place, and reads the integers
 * that stand in them. `processEscapes` walks the text and hands what follows a backslash to
 * `parseEscape`, which looks the letter up in a table or passes a numeric code on to `parseCode`.
 * The digits themselves are read by `parseIntegerInBase`. A problem comes back as a pointer to a
 * constant `Warning`, and is issued once the format has been cut to its final length.
 */
#include "fileio/stream/escapes.h"

#include <algorithm>
#include <limits>

#include "korvex/ascii.h"
#include "korvex/ka.h"
#include "korvex/unicode.h"

namespace Vantrel::FileIO {
namespace {

// The two strings run in parallel: `r` at index 3 gives the carriage return at index 3 below. An
// insertion into one needs its partner at the same place in the other.
constexpr std::u16string_view escapeLetters = u"ntfr\\'\"?abv";
constexpr std::u16string_view escapeMeanings = u"\n\t\f\r\\'\"?\a\b\v";

struct Warning {
    const char* identifier;
    const char* message;
};

constexpr Warning badEscape{"KORVEX:printf:BadEscapeSequenceInFormat",
                            "Invalid escape sequence appears in format string. See help sprintf "
                            "for valid escape sequences."};

/// An escape that gives a character by its code.
struct CodeForm {
    ParsedInteger (*parse)(std::u16string_view);
    // Units between the backslash and the first digit: 0 for `\101`, 1 for the `x` of `\x41`.
    std::size_t prefixLength;
    Warning noDigit;
    Warning outOfRange;
};

constexpr CodeForm octalCode{
    parseOctal,
    0,
    {"KORVEX:printf:OctalCharCodeInvalid", "Valid octal digits are 0-7."},
    {"KORVEX:printf:OctalCharCodeOutOfRange",
     "The octal value specified is outside the range of the character set."}};

constexpr CodeForm hexCode{
    parseHexadecimal,
    1,
    {"KORVEX:printf:HexCharCodeInvalid", "Valid hexadecimal digits are 0-9 and A-F."},
    {"KORVEX:printf:HexCharCodeOutOfRange",
     "The hex value specified is outside the range of the character set."}};

struct Escape {
    char16_t meaning = 0;
    std::size_t length = 0;  ///< Without the backslash.
    // Null on success; otherwise `meaning` and `length` keep their zeros and must not be used.
    const Warning* problem = nullptr;
};

Escape parseCode(std::u16string_view text, const CodeForm& form) {
    const std::u16string_view digits = text.substr(form.prefixLength);
    const auto [code, length] = form.parse(digits);
    // The length is tested first because `digits` is empty for a format that ends in `\x`. The
    // number parser accepts a minus sign, so `\x-41` has to be refused here.
    if (length == 0 || digits.front() == u'-') return {.problem = &form.noDigit};
    // The number of digits is not limited: `\x41BC` is one code, not `A` and two letters.
    // `\x10000` is 65536, one too many for a unit.
    if (code > std::numeric_limits<char16_t>::max()) return {.problem = &form.outOfRange};
    // For `\x41` this is the character 0x41 with length 3, the `x` included.
    return {static_cast<char16_t>(code), form.prefixLength + length};
}

/// `text` begins after the backslash.
Escape parseEscape(std::u16string_view text) {
    if (text.empty()) return {.problem = &badEscape};
    if (const auto letter = escapeLetters.find(text.front()); letter != text.npos) {
        return {escapeMeanings[letter], 1};
    }
    if (vlu_isdigit(text.front())) return parseCode(text, octalCode);
    if (text.front() == u'x') return parseCode(text, hexCode);
    return {.problem = &badEscape};
}

void cutAtNul(std::u16string& text) {
    // Without a NUL, `find` gives `npos`, which exceeds the size, so the text stays whole.
    text.resize(std::min(text.find(u'\0'), text.size()));
}

}  // namespace

ParsedInteger parseIntegerInBase(std::u16string_view text, int base) {
    // One above the largest 32-bit value, so that -2147483648 is still reached exactly after the
    // negation.
    constexpr std::int64_t saturated = std::int64_t{1} << 31;
    const bool negative = text.starts_with(u'-');
    const std::size_t firstDigit = negative ? 1 : 0;

    std::int64_t magnitude = 0;
    std::size_t end = firstDigit;
    for (; end < text.size() && digitValue(text[end]) < base; ++end) {
        // Clamping at every digit keeps the product far inside 64 bits however long the number is.
        // The loop goes on after saturation, so the length still covers all the digits.
        magnitude = std::min(magnitude * base + digitValue(text[end]), saturated);
    }
    // A minus sign alone counts as nothing read, not as one unit.
    if (end == firstDigit) return {0, 0};
    return {convertElement<std::int32_t>(negative ? -magnitude : magnitude), end};
}

bool processEscapes(std::u16string& format) {
    cutAtNul(format);
    const Warning* problem = nullptr;
    std::size_t kept = 0;
    for (std::size_t next = 0; next < format.size();) {
        char16_t c = format[next++];
        if (c == u'\\') {
            // After a trailing backslash `next` equals the size; `substr` then gives an empty
            // text, which `parseEscape` refuses.
            const Escape escape = parseEscape(std::u16string_view(format).substr(next));
            problem = escape.problem;
            if (problem) break;
            c = escape.meaning;
            next += escape.length;
        }
        // Writing never overtakes reading, since an escape takes at least two units and leaves
        // one.
        format[kept++] = c;
    }
    format.resize(kept);
    // An escape may have made a new NUL: `ab\0cd` becomes `ab`. The loop has still read what
    // follows it, so a bad escape there warns all the same.
    cutAtNul(format);

    if (problem) kaWarningMsgIdAndTxt(problem->identifier, "%s", problem->message);
    return problem == nullptr;
}

}  // namespace Vantrel::FileIO
