/// What the sources of the search path share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "korvex/kpath.h"

namespace korvex::kpath {

/// The pieces of a text between its separators, without the empty ones.
std::vector<std::string_view> split(std::string_view text, char separator);

/// Whether the system would see the whole name, rather than what comes before a NUL.
inline bool isWholeName(std::string_view name) {
    return name.find('\0') == std::string_view::npos;
}

/// The absolute name with its links resolved, as far as it exists. Empty if that cannot be told.
std::string resolvedName(std::string_view name);

/// The kind of a folder called `name` within one of the kind `parent`.
DirType subfolderType(DirType parent, std::string_view name);

/// Whether a folder's name is that of a class or a package.
inline bool hasMarker(std::string_view name) {
    return name.size() > 1 &&
           (name[0] == KPathConstants::classMarker || name[0] == KPathConstants::packageMarker);
}

}  // namespace korvex::kpath
