/*
 * Packs values of any bit count up to 64 into bytes and takes them out again, holding the
 * unfinished byte between calls. Each loop moves at most the rest of one byte per step, and the
 * byte order decides which end is served first. `prepare` must come before a run of bits, as it
 * settles what an earlier run left behind.
 */
#include "fileio/stream/carry_byte.h"

#include <algorithm>

#include "fileio/stream/file_stream.h"

namespace Vantrel::FileIO {
namespace {

/// For fewer than 64 bits.
std::uint64_t lowBits(std::uint64_t value, int count) {
    return value & ((std::uint64_t{1} << count) - 1);
}

}  // namespace

bool CarryByte::prepare(Direction direction, ByteOrder order) {
    if ((direction != direction_ || order != order_) && !finish()) return false;
    // Bits would wait here, seemingly written, for a byte that the file can never take.
    if (direction == Direction::Writing && !owner_.checkWritable()) return false;
    // These change only after `finish`, which needs the old direction and order to complete the
    // pending byte.
    direction_ = direction;
    order_ = order;
    return true;
}

// Writing is tested first because `finish` leaves no partial byte to tell by.
bool CarryByte::flushForSeek() {
    if (!isWriting()) return finish();
    if (!finish()) return false;
    const auto position = owner_.getPosition();
    return position && (*position == 0 || owner_.setPosition(*position - 1));
}

/// Where in the byte the next `count` bits lie.
int CarryByte::shiftOfNext(int count) const {
    // With one bit used and three to come, the shift is 4 in big-endian order and 1 in
    // little-endian.
    return order_ == ByteOrder::Big ? byteBits - usedBits_ - count : usedBits_;
}

std::optional<std::uint64_t> CarryByte::takeBits(int count) {
    std::uint64_t value = 0;
    for (int done = 0; done < count;) {
        if (usedBits_ == 0) {
            const std::string_view next = owner_.peek();
            if (next.empty()) return std::nullopt;
            byte_ = static_cast<std::uint8_t>(next.front());
            owner_.consume(1);
        }
        const int step = std::min(count - done, byteBits - usedBits_);
        const std::uint64_t bits = lowBits(byte_ >> shiftOfNext(step), step);
        // Twelve bits from the bytes AB CD (hex) give ABC in big-endian order and DAB in
        // little-endian.
        value |= bits << (order_ == ByteOrder::Big ? count - done - step : done);
        usedBits_ = (usedBits_ + step) % byteBits;
        done += step;
    }
    return value;
}

bool CarryByte::putBits(std::uint64_t value, int count) {
    for (int done = 0; done < count;) {
        // Bits are only ever or-ed in, so a new byte must start at zero.
        if (usedBits_ == 0) byte_ = 0;
        const int step = std::min(count - done, byteBits - usedBits_);
        const std::uint64_t bits =
            lowBits(value >> (order_ == ByteOrder::Big ? count - done - step : done), step);
        byte_ |= static_cast<std::uint8_t>(bits << shiftOfNext(step));
        usedBits_ = (usedBits_ + step) % byteBits;
        done += step;
        if (usedBits_ == 0 && owner_.write(1, &byte_, 1) != 1) return false;
    }
    return true;
}

bool CarryByte::keepBits(int count) {
    if (count == 0) return true;
    const auto existing = owner_.byteUnderCursor();
    // The file's own bits are put back in the same places, which also writes the byte once it is
    // full.
    return existing && putBits(*existing >> shiftOfNext(count), count);
}

}  // namespace Vantrel::FileIO
