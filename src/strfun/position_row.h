// The form in which the searching builtins report positions.
#pragma once

#include <algorithm>

#include "korvex/ka.h"

/// A row of doubles with the position of each item; 0-by-0 when there are no items.
kaArray* positionRow(const auto& items, auto positionOf) {
    const std::size_t rows = items.empty() ? 0 : 1;
    kaArray* row = kaCreateUninitNumericArray({rows, items.size()}, ClassId::Double);
    std::ranges::transform(items, kaWritableElements<double>(row).begin(), positionOf);
    return row;
}
