// Sparse matrices, worked on as lists of their entries.
#pragma once

#include <complex>

#include "interpreter/subscripts.h"

namespace korvex::interpreter {

struct Entry {
    std::size_t position;
    std::complex<double> value;
};

using Entries = HostVector<Entry>;

/// The elements of a plain array, full or sparse, that are not zero, in storage order.
Entries entriesOf(const kaArray* array);

/// A double or logical matrix from entries in any order. Those of one position are added up.
ArrayPtr createSparse(Dimensions shape, ClassId id, Entries entries);

/// As `gather` and `scatter`, but each gives a new sparse matrix. The source is full.
ArrayPtr gatherSparse(const kaArray* sparse, std::span<const std::size_t> positions,
                      Dimensions shape);
ArrayPtr scatterSparse(const kaArray* sparse, const Selection& selection, const kaArray* source);

}  // namespace korvex::interpreter
