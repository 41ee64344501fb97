// Reading and writing parts of values: `a(i)`, `c{i}`, `s.f`, and chains of them.
#pragma once

#include <span>
#include <string>

#include "interpreter/value.h"
#include "syntax/tree.h"

namespace korvex::interpreter {

/// One step of a chain, with its subscripts evaluated. The text ':' selects a whole dimension.
struct Level {
    syntax::NodeKind kind;  ///< Parens, Braces or Field.
    Values subscripts;
    std::string field;
};

using Levels = boost::container::small_vector<Level, 2>;
using Path = std::span<const Level>;

inline Path pathOf(const Levels& levels) {
    return {levels.data(), levels.size()};
}

/// Appends the values that `path` leads to. `outputCount` is for a call at its end.
void index(Value base, Path path, int outputCount, Values& results);

/// Stores `value` where a path that is not empty leads, creating and growing what it passes.
/// Changes `target` in place and returns null, or returns the array that takes its place. The
/// target is null when it does not exist yet. A mistake in the path changes nothing.
ArrayPtr assign(kaArray* target, Path path, ArrayPtr value);

/// The array that a path of cells and fields leads to; null if there is none.
const kaArray* storedAt(const kaArray* array, Path path);

/// The same, to be changed in place. It must exist.
kaArray* writableAt(kaArray* array, Path path);

/// A column of an array, all dimensions after the first taken as one.
ArrayPtr columnOf(const kaArray* array, std::size_t column);

/// Raises an error unless the list has one value.
Value onlyValue(Values values);

/// The text of a value that names a field.
std::string fieldNameFrom(const kaArray* value);

/// Raises an error for a text that cannot name a new field.
void checkFieldName(const std::string& name);

/// Raises the error for a level that does not suit the class of `array`.
[[noreturn]] void failIndexing(const kaArray* array, const Level& level);

}  // namespace korvex::interpreter
