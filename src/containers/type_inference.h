// Which dictionary the keys and values of a new Map call for.
#pragma once

#include <memory>
#include <optional>

#include "korvex/oxs.h"

#include "containers/dictionary.h"

namespace Vantrel::KClassLibrary::KContainers {

/// The value of "UniformValues" from the inputs that follow any keys and values. Nothing when there
/// are none, or, after a warning, when they name another parameter.
std::optional<bool> uniformValuesParameter(oxs::InputSlots parameters);

/// The keys, the values, and perhaps the name and value of a parameter.
using MapConstructorArgs = oxs::InputSlots;

/// An empty dictionary of the types that these call for.
std::unique_ptr<IDictionary> createDictionary(MapConstructorArgs inputs);

/// The dictionary of a Map that was given no entries: its keys are text, and so are uniform values.
std::unique_ptr<IDictionary> createDefaultDictionary(bool uniformValues);

/// Inserts the elements of two cells, pair by pair.
void insertPairs(IDictionary& dictionary, const kaArray* keys, const kaArray* values);

}  // namespace Vantrel::KClassLibrary::KContainers
