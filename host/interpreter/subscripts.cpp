/*
 * Turns subscripts, which count from one, into positions that count from zero, with the first
 * dimension varying fastest. With several subscripts, each becomes a list of indexes, the lists
 * are measured against the extents, and combine crosses them. Reading rejects an index beyond its
 * extent, while writing widens the extent and reports the shape to grow to. existingPosition
 * computes one position without any lists and returns nothing where it does not apply, so that a
 * caller can fall back on selectToWrite.
 */
#include "interpreter/subscripts.h"

#include <algorithm>
#include <numeric>

#include "interpreter/sparse.h"

namespace korvex::interpreter {
namespace {

Positions allUpTo(std::size_t count) {
    Positions positions(count);
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    return positions;
}

void requireSubscripts(const Values& subscripts) {
    if (subscripts.empty()) {
        kaSimpleErrMsgIdAndTxt("KORVEX:badSubscript", "A subscript is missing.");
    }
}

/// Every combination of one index from each list, as positions in an array of these extents.
Positions combine(std::vector<Positions> lists, const Shape& extents) {
    // Needs at least one list, which requireSubscripts ensures. For extents 3x4 and the lists {0,
    // 2} and {1}, the second list is scaled by a stride of 3, and the result is {3, 5}.
    if (std::ranges::any_of(lists, &Positions::empty)) return {};
    Positions positions = std::move(lists[0]);
    std::size_t stride = extents[0];
    for (std::size_t d = 1; d < lists.size(); stride *= extents[d++]) {
        Positions wider;
        wider.reserve(utCheckedProduct(positions.size(), lists[d].size()));
        for (const std::size_t index : lists[d]) {
            for (const std::size_t position : positions) wider.push_back(position + index * stride);
        }
        positions = std::move(wider);
    }
    return positions;
}

/// With one subscript the result has its shape, but a vector from a vector keeps the direction.
Shape linearResultShape(const kaArray* array, const kaArray* subscript, std::size_t count) {
    const bool isList = kaIsVector2D(subscript) || kaIsLogical(subscript);
    if (isColon(subscript)) return {count, 1};
    if (!isList) return shapeOf(subscript);
    // A 1x1 or 0x0 mask has no direction, so the result is square: true gives 1x1 and false 0x0,
    // which could otherwise become 1x0.
    if (kaIsLogical(subscript) && kaGetM(subscript) == kaGetN(subscript) &&
        kaGetM(subscript) <= 1) {
        return {count, count};
    }
    // A 5x1 array read with a 1x3 subscript gives 3x1, since the array's direction wins. A scalar
    // or a matrix has none to offer, so there the subscript decides.
    const bool followsArray = kaIsVector2D(array) && !kaIsScalar(array);
    const bool isRow = kaGetM(followsArray ? array : subscript) == 1;
    return isRow ? Shape{1, count} : Shape{count, 1};
}

// Lets sizes be compared regardless of direction: 1x3, 3x1 and 1x1x3 become {3}, so a row fits a
// column, but 2x3 does not fit 3x2.
Shape withoutOnes(Dimensions dims) {
    Shape shape(dims.begin(), dims.end());
    std::erase(shape, 1);
    return shape;
}

[[noreturn]] void failToFit(Dimensions valueSize, Dimensions targetSize) {
    // As in `a(2) = []`, which would delete in some languages.
    const bool looksLikeDeletion = std::ranges::equal(valueSize, std::array<std::size_t, 2>{});
    kaErrMsgIdAndTxt(
        "KORVEX:sizeMismatch", "A %s value does not fit a %s target%s.",
        sizeText(valueSize).c_str(), sizeText(targetSize).c_str(),
        looksLikeDeletion ? ", and K has no deletion: select what stays, as in a = a(keep)" : "");
}

[[noreturn]] void failToGrow(const kaArray* array) {
    kaErrMsgIdAndTxt("KORVEX:ambiguousGrowth",
                     "A %s array needs a subscript for each dimension in order to grow.",
                     sizeText(kaGetDimensions(array)).c_str());
}

Selection selectLinearToWrite(const kaArray* array, const kaArray* subscript,
                              Dimensions valueSize) {
    const std::size_t count = kaGetNumberOfElements(array);
    Selection selection{isColon(subscript) ? allUpTo(count) : positionsIn(subscript),
                        shapeOf(array)};
    const std::size_t given = productOf(valueSize);
    if (given != 1 && given != selection.positions.size()) {
        failToFit(valueSize, {1, selection.positions.size()});
    }
    if (const std::size_t reach = reachOf(selection.positions); reach > count) {
        // Past the end of a matrix, a single index does not tell which dimension should grow. An
        // empty array has no layout to keep, so it may.
        if (count > 0 && !kaIsVector2D(array)) failToGrow(array);
        // Written at 5, a 3x1 column grows to 5x1 and a 1x3 row to 1x5. A scalar and a 0x0 array
        // become rows.
        const bool isColumn = kaGetN(array) == 1 && kaGetM(array) != 1;
        selection.shape = isColumn ? Shape{reach, 1} : Shape{1, reach};
    }
    return selection;
}

/// In an array without any extent yet, each colon takes its length from the value.
std::vector<Positions> listsToWrite(Dimensions dims, const Values& subscripts,
                                    Dimensions valueSize) {
    const bool isBlank = std::ranges::all_of(dims, [](std::size_t size) { return size == 0; });
    const auto spans = std::ranges::count_if(subscripts, [](const kaArray* subscript) {
        return isColon(subscript) || !kaIsScalar(subscript);
    });
    // With fewer spanning subscripts than the value has dimensions, its ones are dropped: for (2,
    // :) and a 3x1 value, the lengths are {3} and the colon gets 3. For (:, :) and a 1x3 value,
    // both lengths stay.
    const Shape lengths = spans >= std::ssize(valueSize) ? Shape(valueSize.begin(), valueSize.end())
                                                         : withoutOnes(valueSize);
    std::vector<Positions> lists;
    std::size_t nextLength = 0;
    for (const kaArray* subscript : subscripts) {
        if (!isColon(subscript)) {
            lists.push_back(positionsIn(subscript));
            // A list of several indexes uses up a length without reading it, so that a later colon
            // takes its own: for ([1 2], :) and a 2x3 value, the colon gets 3.
            nextLength += !kaIsScalar(subscript);
        } else if (isBlank) {
            lists.push_back(allUpTo(sizeAlong(lengths, nextLength++)));
        } else {
            lists.push_back(allUpTo(extentOf(dims, lists.size(), subscripts.size())));
        }
    }
    return lists;
}

}  // namespace

Selection selectToRead(const kaArray* array, const Values& subscripts) {
    requireSubscripts(subscripts);
    const Dimensions dims = kaGetDimensions(array);
    std::vector<Positions> lists;
    Shape extents;
    Shape shape;
    for (const kaArray* subscript : subscripts) {
        const std::size_t extent = extentOf(dims, lists.size(), subscripts.size());
        lists.push_back(isColon(subscript) ? allUpTo(extent) : positionsIn(subscript));
        if (const std::size_t reach = reachOf(lists.back()); reach > extent) {
            kaErrMsgIdAndTxt("KORVEX:indexOutOfRange",
                             "Index %zu in subscript %zu is beyond the %s array.", reach,
                             lists.size(), sizeText(dims).c_str());
        }
        extents.push_back(extent);
        shape.push_back(lists.back().size());
    }
    if (subscripts.size() == 1) shape = linearResultShape(array, subscripts[0], shape[0]);
    return {combine(std::move(lists), extents), std::move(shape)};
}

Selection selectToWrite(const kaArray* array, const Values& subscripts, Dimensions valueSize) {
    requireSubscripts(subscripts);
    if (subscripts.size() == 1) return selectLinearToWrite(array, subscripts[0], valueSize);

    const Dimensions dims = kaGetDimensions(array);
    std::vector<Positions> lists = listsToWrite(dims, subscripts, valueSize);
    Shape extents;
    Shape selected;
    bool grows = false;
    for (const Positions& list : lists) {
        const std::size_t extent = extentOf(dims, extents.size(), lists.size());
        extents.push_back(std::max(extent, reachOf(list)));
        selected.push_back(list.size());
        grows = grows || extents.back() > extent;
    }
    if (productOf(valueSize) != 1 && withoutOnes(valueSize) != withoutOnes(selected)) {
        failToFit(valueSize, selected);
    }
    // With fewer subscripts than dimensions, the last extent is a product of several, and a wider
    // one could not be split among them again.
    if (grows && lists.size() < dims.size()) failToGrow(array);
    if (productOf(extents) > kaGetMaxNumberOfElements()) kaErrMsg(HostMessage::OutOfMemory);
    // The positions count in the widened extents, so the array must grow before they are used:
    // position 2 is row 3 of a 3x2 array, but column 2 of a 2x2 one. Without growth the array
    // keeps its own shape, as the extents may have folded dimensions together.
    return {combine(std::move(lists), extents), grows ? extents : shapeOf(array)};
}

std::optional<std::size_t> existingPosition(const kaArray* array, const Values& subscripts) {
    if (subscripts.empty()) return kaIsScalar(array) ? std::optional<std::size_t>(0) : std::nullopt;
    const Dimensions dims = kaGetDimensions(array);
    std::size_t position = 0;
    std::size_t stride = 1;
    for (std::size_t d = 0; d < subscripts.size(); ++d) {
        const std::size_t extent = extentOf(dims, d, subscripts.size());
        // Where realScalar gives nothing, 0 stands in and fails the range test, which is written
        // so that NaN fails too. The test must precede the cast, which is undefined for numbers
        // out of range. For a 3x4 array and (2, 3), the result is 1 + 2 * 3 = 7.
        const double number = realScalar(subscripts[d]).value_or(0);
        if (!(number >= 1 && number <= static_cast<double>(extent))) return std::nullopt;
        const auto index = static_cast<std::size_t>(number);
        if (static_cast<double>(index) != number) return std::nullopt;
        position += (index - 1) * stride;
        stride *= extent;
    }
    return position;
}

// Has no case for a colon, so callers test isColon first.
Positions positionsIn(const kaArray* subscript) {
    Positions positions;
    if (kaIsLogical(subscript)) {
        for (const Entry& entry : entriesOf(subscript)) positions.push_back(entry.position);
        return positions;
    }
    if (!kaIsPlain(subscript) || kaIsComplex(subscript)) {
        kaSimpleErrMsgIdAndTxt("KORVEX:badSubscript", "A subscript must be real or logical.");
    }
    const auto largest = static_cast<double>(kaGetMaxNumberOfElements());
    const ArrayPtr numbers = kaFullDoubles(subscript);
    positions.reserve(kaGetNumberOfElements(numbers));
    for (const double number : kaElements<double>(numbers)) {
        // A number above the limit, infinity included, is out of range; zero, negative numbers,
        // smaller fractions and NaN are bad subscripts.
        if (!(number >= 1 && number <= largest) || number != std::trunc(number)) {
            kaErrMsgIdAndTxt(number > largest ? "KORVEX:indexOutOfRange" : "KORVEX:badSubscript",
                             "An index must be a whole number from 1 to the size of the array, "
                             "not %.15g.",
                             number);
        }
        positions.push_back(static_cast<std::size_t>(number) - 1);
    }
    return positions;
}

// Zero for an empty list, so selecting nothing neither fails when reading nor makes an array grow.
std::size_t reachOf(const Positions& positions) {
    return positions.empty() ? 0 : std::ranges::max(positions) + 1;
}

bool isColon(const kaArray* subscript) {
    return kaIsChar(subscript) && kaGetChars(subscript) == u":";
}

// For a 2x3x4 array, the last of two subscripts reaches 3 * 4 = 12 and a sole one 24, whereas the
// second of three reaches just 3.
std::size_t extentOf(Dimensions dims, std::size_t position, std::size_t count) {
    if (position + 1 < count || position + 1 >= dims.size()) return sizeAlong(dims, position);
    return productOf(dims.subspan(position));
}

}  // namespace korvex::interpreter
