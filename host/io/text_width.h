// How wide text is on a terminal.
#pragma once

#include <cstddef>
#include <string_view>

namespace korvex::io {

/// The columns that UTF-8 text takes in a terminal: two for a wide character, none for an accent.
std::size_t widthOf(std::string_view text);

}  // namespace korvex::io
