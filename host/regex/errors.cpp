/*
 * Raises the engine's two errors, under separate identifiers, with messages that quote the start
 * of the text at fault.
 */
#include "regex/errors.h"

#include <string>

#include "korvex/ka.h"
#include "korvex/unicode.h"

namespace korvex::regex {
namespace {

std::string quoted(std::u16string_view text) {
    // Counted in UTF-16 units: 200 are quoted whole, 201 lose the last to the dots.
    constexpr std::size_t longest = 200;
    return "'" + utf16_to_lcp(text.substr(0, longest)) + (text.size() > longest ? "...'" : "'");
}

}  // namespace

void raiseBadPattern(std::u16string_view text, std::size_t position, std::string_view reason) {
    // Offsets count from 0 but are shown from 1: in a text of 4 units, 3 gives "character 4",
    // while 4 or `npos` gives "the end".
    const std::string place =
        position < text.size() ? "character " + std::to_string(position + 1) : "the end";
    kaSimpleErrMsgIdAndTxt(
        "KORVEX:REGEXP:badPattern",
        "Syntax error at " + place + " of " + quoted(text) + ": " + std::string(reason) + ".");
}

// `isMatch` ends in this call without a return value, so control must not come back.
void raiseMatchLimit(std::u16string_view pattern, std::string_view reason) {
    kaSimpleErrMsgIdAndTxt("KORVEX:REGEXP:matchLimit",
                           "The pattern " + quoted(pattern) +
                               " takes too much work on this text: " + std::string(reason) + ".");
}

}  // namespace korvex::regex
