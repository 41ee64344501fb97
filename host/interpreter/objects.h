// Indexing of objects, and the struct in which `subsref` and `subsasgn` take a path.
#pragma once

#include "interpreter/indexing.h"

namespace korvex::interpreter {

/// Indexes by the class's `subsref`, else by the name of a method or property. Returns how many
/// levels of the path that used.
std::size_t indexObject(const Value& object, Path path, int outputCount, Values& results);

/// Assigns by the class's `subsasgn`, else to a property. Returns as `assign` does.
ArrayPtr assignToObject(const kaArray* object, Path path, ArrayPtr value);

/// The levels in a struct array with the fields "type" and "subs", which must outlive them.
Levels levelsFromStruct(const kaArray* description);

}  // namespace korvex::interpreter
