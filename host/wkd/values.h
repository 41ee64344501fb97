// Arrays as bytes: a shape, then the contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korvex/wkd.h"

#include "wkd/blocks.h"

namespace korvex::wkd {

/// The most cells, structs, objects and handles that may lie around a value.
inline constexpr int maxNesting = 1000;

/// What stands before each member of a cell or struct.
enum class MemberTag : std::uint8_t {
    Unset,
    Value,
    Repeat,  ///< An object or handle that the variable has held before.
};

void writeShape(BlockWriter& out, const wkdShape& shape);
/// Takes only shapes that an array can have, though perhaps not at that size.
wkdShape readShape(BlockReader& in);

/// Nothing when that is more than an array can have.
std::optional<std::size_t> elementCount(const wkdShape& shape);

/// Throws `Refused`.
void writeContents(BlockWriter& out, const kaArray* value);

/// Reads the rest of the run. `unknownClasses` receives the classes that the host does not know.
ArrayPtr readContents(BlockReader& in, const wkdShape& shape,
                      std::vector<std::string>& unknownClasses);

}  // namespace korvex::wkd
