// The search for a literal pattern, in time linear in the text, for strfind, findstr and strrep.
#pragma once

#include <cstddef>
#include <string_view>

#include "korvex/ka.h"

/// Where each occurrence begins, counted from 0. Occurrences may overlap.
using Positions = HostVector<std::size_t>;

/// An empty pattern occurs nowhere.
Positions findCharPattern(std::u16string_view text, std::u16string_view pattern);

/// Compares the elements as doubles. A complex array never matches a real one.
Positions findNumericPattern(const kaArray* text, const kaArray* pattern);

[[noreturn]] void raiseNotRowVectors();
