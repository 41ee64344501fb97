#include "interpreter/sparse.h"

#include <algorithm>
#include <numeric>

#include "interpreter/numbers.h"

namespace korvex::interpreter {
namespace {

void sortByPosition(Entries& entries) {
    if (!std::ranges::is_sorted(entries, {}, &Entry::position)) {
        std::ranges::stable_sort(entries, {}, &Entry::position);
    }
}

/// Sorts the entries, folds each run of one position into its first, and drops the zeros.
template <class Fold>
void merge(Entries& entries, Fold fold) {
    sortByPosition(entries);
    std::size_t kept = 0;
    for (const Entry& entry : entries) {
        if (kept > 0 && entries[kept - 1].position == entry.position) {
            fold(entries[kept - 1].value, entry.value);
        } else {
            entries[kept++] = entry;
        }
    }
    entries.resize(kept);
    std::erase_if(entries, [](const Entry& entry) { return entry.value == 0.0; });
}

}  // namespace

Entries entriesOf(const kaArray* array) {
    Entries entries;
    const Numbers<Complex> stored(array);
    const auto add = [&](std::size_t position, std::size_t index) {
        if (stored[index] != 0.0) entries.push_back({position, stored[index]});
    };
    if (!kaIsSparse(array)) {
        for (std::size_t i = 0, count = kaGetNumberOfElements(array); i < count; ++i) add(i, i);
        return entries;
    }
    const auto rows = kaGetIr(array);
    const auto starts = kaGetJc(array);
    const std::size_t height = kaGetM(array);
    for (std::size_t column = 0; column + 1 < starts.size(); ++column) {
        for (std::size_t i = starts[column]; i < starts[column + 1]; ++i) {
            add(column * height + rows[i], i);
        }
    }
    return entries;
}

ArrayPtr createSparse(Dimensions shape, ClassId id, Entries entries) {
    if (std::any_of(shape.begin() + 2, shape.end(), [](std::size_t size) { return size != 1; })) {
        kaSimpleErrMsgIdAndTxt("KORVEX:sizeMismatch", "A sparse array has only two dimensions.");
    }
    merge(entries, [](Complex& sum, Complex value) { sum += value; });
    const bool isComplex =
        std::ranges::any_of(entries, [](const Entry& entry) { return entry.value.imag() != 0; });
    ArrayPtr result(kaCreateSparse(shape[0], shape[1], entries.size(), id, Complexity{isComplex}));

    const auto rows = kaGetWritableIr(result.get());
    const auto starts = kaGetWritableJc(result.get());
    std::ranges::fill(starts, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        rows[i] = entries[i].position % shape[0];
        ++starts[entries[i].position / shape[0] + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    fillElements(result.get(), [&](std::size_t i) { return entries[i].value; });
    return result;
}

ArrayPtr gatherSparse(const kaArray* sparse, std::span<const std::size_t> positions,
                      Dimensions shape) {
    const Numbers<Complex> stored(sparse);
    const auto rows = kaGetIr(sparse);
    const auto starts = kaGetJc(sparse);
    const std::size_t height = kaGetM(sparse);
    Entries entries;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const std::size_t column = positions[i] / height;
        const auto inColumn = rows.subspan(starts[column], starts[column + 1] - starts[column]);
        const auto found = std::ranges::lower_bound(inColumn, positions[i] % height);
        if (found == inColumn.end() || *found != positions[i] % height) continue;
        entries.push_back({i, stored[static_cast<std::size_t>(&*found - rows.data())]});
    }
    return createSparse(shape, kaGetClassID(sparse), std::move(entries));
}

ArrayPtr scatterSparse(const kaArray* sparse, const Selection& selection, const kaArray* source) {
    Entries entries = entriesOf(sparse);
    const std::size_t height = kaGetM(sparse);
    for (Entry& entry : entries) {
        entry.position = entry.position / height * selection.shape[0] + entry.position % height;
    }
    const Numbers<Complex> values(source);
    for (std::size_t i = 0; i < selection.positions.size(); ++i) {
        entries.push_back({selection.positions[i], values[i]});
    }
    merge(entries, [](Complex& earlier, Complex later) { earlier = later; });
    return createSparse(selection.shape, kaGetClassID(sparse), std::move(entries));
}

}  // namespace korvex::interpreter
