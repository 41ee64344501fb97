// Indexing of objects, and the struct in which `subsref` and `subsasgn` take a path.
#pragma once

#include "interpreter/indexing.h"

namespace korvex::interpreter {

/// Indexes by the class's `subsref`, else by the name of a method or property. Returns how many
/// levels of the path that used.
std::size_t indexObject(const Value& object, Path path, int outputCount, Values& results);

/// Assigns by the class's `subsasgn`, else to a property. Returns as `assign` does.
ArrayPtr assignToObject(const kaArray* object, Path path, ArrayPtr value);

/// What `end` means in the subscript at `position`, from 0, of `count`: the class's `end` decides.
ArrayPtr lastIndexOfObject(const kaArray* object, std::size_t position, std::size_t count);

/// The product of what the class's `size` gives; 1 when it has no such method.
std::size_t elementCountOfObject(const kaArray* object);

/// The levels in a struct array with the fields "type" and "subs", which must outlive them.
Levels levelsFromStruct(const kaArray* description);

}  // namespace korvex::interpreter
