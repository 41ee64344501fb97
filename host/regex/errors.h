// The errors of the pattern engine.
#pragma once

#include <cstddef>
#include <string_view>

namespace korvex::regex {

/// `text`, a pattern or a replacement, is malformed at `position`.
[[noreturn]] void raiseBadPattern(std::u16string_view text, std::size_t position,
                                  std::string_view reason);

/// Matching `pattern` was given up.
[[noreturn]] void raiseMatchLimit(std::u16string_view pattern, std::string_view reason);

}  // namespace korvex::regex
