/*
 * Collects elements in one block that is reallocated as they arrive, then hands that block to an
 * array. Appending makes room through `grow` before it advances `count_`, while `reserve` leaves
 * the count alone until `commitLast`. `makeArray` fits the block to the exact size, pads it and
 * gives it up.
 */
#include "fileio/stream/output_buffer.h"

#include <algorithm>
#include <utility>

namespace Vantrel::FileIO {
namespace {

constexpr std::size_t minimumChunk = 64;
constexpr std::size_t firstOpenEndedChunk = 1024;

}  // namespace

OutputBuffer::Room OutputBuffer::reserve(std::size_t wanted) {
    const std::size_t granted = std::min(wanted, maximumChunk);
    if (capacity_ - count_ < granted) grow(granted);
    return {end(), granted};
}

/// A number of elements that no array can hold means "all there is", which may well be little.
std::size_t OutputBuffer::nextPiece(std::size_t missing) const {
    if (missing <= kaGetMaxNumberOfElements()) return missing;
    // An open-ended read first uses up the spare room, then asks for as many elements as are held:
    // from empty, pieces of 1024, 1024 and 2048 bring the capacity to 1024, 2048 and 4096.
    return capacity_ > count_ ? capacity_ - count_ : std::max(count_, firstOpenEndedChunk);
}

void OutputBuffer::grow(std::size_t more) {
    resize(std::max({count_ + more, 2 * capacity_, minimumChunk}));
}

void OutputBuffer::resize(std::size_t capacity) {
    data_ = kaRealloc(data_, utCheckedProduct(capacity, elementBytes_));
    capacity_ = capacity;
}

void OutputBuffer::appendConverted(const void* source, ClassId sourceId, std::size_t count) {
    if (count == 0) return;
    if (capacity_ - count_ < count) grow(count);
    kaConvertBufferToType(end(), classId_, source, sourceId, count);
    count_ += count;
}

kaArray* OutputBuffer::makeShapedArray(const SizeAttribute& size) {
    if (count_ == 0) return makeArray(0, 0);
    const std::size_t rows = size.rows();
    if (rows <= 1 || rows > count_ || (classId_ == ClassId::Char && !size.isPair())) {
        return makeArray(count_, 1);
    }
    // Rounds up: 10 elements in 4 rows give 13 / 4 = 3 columns, and `makeArray` zeroes the last 2
    // places.
    return makeArray(rows, (count_ + rows - 1) / rows);
}

kaArray* OutputBuffer::makeArray(std::size_t rows, std::size_t columns) {
    const std::size_t total = rows * columns;
    if (total == 0) return kaCreateNumericMatrix(rows, columns, classId_);

    if (capacity_ != total) resize(total);
    std::fill_n(end(), (total - count_) * elementBytes_, std::byte{});
    kaArray* array = kaCreateNumericMatrix(0, 0, classId_);
    kaSetData(array, data_, {rows, columns});
    // The array holds the block now, and the destructor would otherwise free it.
    data_ = nullptr;
    count_ = capacity_ = 0;
    return array;
}

}  // namespace Vantrel::FileIO
