// The partial byte that bit-level reading and writing carry from one call to the next.
#pragma once

#include <cstdint>
#include <optional>

#include "korvex/machine_format.h"

namespace Vantrel::FileIO {

class fileStream;

/// Moves bits to and from a stream. In big-endian order a byte fills from its high end and a value
/// goes most significant bit first; in little-endian order both are the other way round.
///
/// Whatever returns a bool returns false on failure, with the reason in the stream's error.
class CarryByte {
public:
    enum class Direction { Reading, Writing };

    explicit CarryByte(fileStream& owner) : owner_(owner) {}

    /// Begins a run of bits. It goes on in the partial byte if that has this direction and order.
    bool prepare(Direction direction, ByteOrder order);
    /// Returns to whole bytes: pending bits are written, and bits not yet read are dropped.
    bool finish() {
        if (isWriting()) return keepBits(bitsToBoundary());
        usedBits_ = 0;
        return true;
    }
    /// As `finish`, but after writing pending bits it steps back onto their byte.
    bool flushForSeek();

    /// The bits that lie between the present bit and the next byte boundary.
    int bitsToBoundary() const { return (byteBits - usedBits_) % byteBits; }

    /// Reads a value of up to 64 bits; nothing when the data ends first.
    std::optional<std::uint64_t> takeBits(int count);
    /// Writes the low `count` bits of `value`.
    bool putBits(std::uint64_t value, int count);
    /// Passes over bits within one byte while writing, so that they keep what the file has there.
    bool keepBits(int count);

private:
    static constexpr int byteBits = 8;

    int shiftOfNext(int count) const;
    bool isWriting() const { return direction_ == Direction::Writing && usedBits_ != 0; }

    fileStream& owner_;
    std::uint8_t byte_ = 0;
    /// How many bits of `byte_` were read or written already; 0 when there is no partial byte.
    int usedBits_ = 0;
    Direction direction_ = Direction::Reading;
    ByteOrder order_ = ByteOrder::Little;
};

}  // namespace Vantrel::FileIO
