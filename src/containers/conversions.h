// How keys and values get from arrays into a dictionary and back.
//
// The templates are instantiated once for each type in conversions.cpp, so that the dictionaries,
// one for each pair of types, hold little more than calls.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "korvex/ka.h"

namespace Vantrel::KClassLibrary::KContainers {

/// Text as it is stored: the bytes of its UTF-16 units, low byte first, without a shape. Keys sort
/// by these bytes, and saved Maps rely on that order.
using ByteString = std::basic_string<char, std::char_traits<char>, utAllocator<char>>;

/// The class of the arrays that a stored type stands for; `Unknown` for `ArrayPtr`, which is any.
template <class T>
inline constexpr ClassId classOfStored = std::same_as<T, ByteString> ? ClassId::Char : classIdOf<T>;

/// A key to search for. Text stays in the array that it came from.
template <class K>
using KeyView = std::conditional_t<std::same_as<K, ByteString>, std::string_view, K>;

/// Nothing for a key of the wrong type, or a floating-point NaN. A number that does not fit an
/// integer type is rounded or saturated, with a warning.
template <class K>
std::optional<KeyView<K>> tryKeyFromArray(const kaArray* key);

/// The same, but raises "KORVEX:Containers:TypeMismatch" in place of nothing.
template <class K>
KeyView<K> keyFromArray(const kaArray* key);

/// Converts, warns and raises as for keys, but NaN is a value like any other.
template <class V>
V valueFromArray(const kaArray* value);

/// A scalar, a row of text, or a shared-data copy.
template <class T>
kaArray* arrayFromValue(const T& stored);

/// An element of a cell; one that is unset reads as [].
inline const kaArray* cellElementOrEmpty(const kaArray* cell, std::size_t index) {
    return kaOrEmpty(kaGetCell(cell, index));
}

}  // namespace Vantrel::KClassLibrary::KContainers
