// Ranges such as `a:b` and `a:step:b`, taken element by element.
#pragma once

#include <span>

#include "korvex/ka.h"

namespace korvex::interpreter {

/// `first:last` or `first:step:last`, whose elements a loop takes without making them all.
class Range {
public:
    explicit Range(std::span<const kaArray* const> bounds);

    std::size_t count() const { return count_; }
    ArrayPtr element(std::size_t index) const;
    ArrayPtr toArray() const;

private:
    long double at(std::size_t index) const;

    // Long double holds every 64-bit integer, and doubles as they are.
    long double first_ = 0;
    long double step_ = 1;
    long double last_ = 0;
    /// How far a computed element may stray from its exact value.
    long double rounding_ = 0;
    std::size_t count_ = 0;
    ClassId class_ = ClassId::Double;
};

}  // namespace korvex::interpreter
