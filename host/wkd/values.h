// Arrays as bytes: a shape, then the contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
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
    Shared,  ///< An object or handle with its identity, which other variables may share.
};

/// An object or a function handle as the variables of one save know it: the save, by the place
/// where it began to write, and the object's number within it.
struct Identity {
    std::uint64_t save = 0;
    std::uint64_t number = 0;

    friend bool operator<(const Identity& a, const Identity& b) {
        return std::tie(a.save, a.number) < std::tie(b.save, b.number);
    }
};

inline bool hasIdentity(ClassId id) {
    return id == ClassId::Object || id == ClassId::FunctionHandle;
}

/// The identities that one save has given out. A number is never given twice, not even when the
/// variable that took it is not stored after all.
class SavedObjects {
public:
    explicit SavedObjects(std::uint64_t save) : save_(save) {}

    /// Of an object or a function handle.
    Identity identityOf(const kaArray* value);

private:
    struct Entry {
        ArrayPtr value;  ///< Keeps its address from being used again.
        std::uint64_t number;
    };

    std::uint64_t save_;
    std::unordered_map<const void*, Entry> numbers_;
};

/// The objects and function handles that a reader of one file has made, by their identities.
struct LoadedObject {
    wkdShape shape;
    ArrayPtr value;
};
using LoadedObjects = std::map<Identity, LoadedObject>;

void writeShape(BlockWriter& out, const wkdShape& shape);
/// Takes only shapes that an array can have, though perhaps not at that size.
wkdShape readShape(BlockReader& in);

/// Nothing when that is more than an array can have.
std::optional<std::size_t> elementCount(const wkdShape& shape);

/// Writes the payload of a variable, which begins with its identity if it is an object or a
/// function handle. Throws `Refused`.
void writeContents(BlockWriter& out, const kaArray* value, SavedObjects& saved);

/// Reads the rest of the run. An object that `loaded` holds already is that one again.
/// `unknownClasses` receives the classes that the host does not know.
ArrayPtr readContents(BlockReader& in, const wkdShape& shape, bool identified,
                      LoadedObjects& loaded, std::vector<std::string>& unknownClasses);

}  // namespace korvex::wkd
