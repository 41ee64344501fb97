/*
 * Splits a byte stream into blocks of limited length, each with a header, a checksum and optional
 * compression, and reads such runs back. The writer gathers small writes until a block is full and
 * tracks in an extent how far the run has grown; that extent, returned at the end, is what the
 * reader needs to start. The reader takes blocks off the front of its extent, straight into the
 * caller's memory where a whole block fits and through a buffer otherwise. Both keep their buffers
 * and Zstandard contexts from run to run.
 */
#include "wkd/blocks.h"

#include <algorithm>
#include <array>

#include <xxhash.h>
#include <zstd.h>

#include "wkd/failures.h"

namespace korvex::wkd {
namespace {

struct BlockHeader {
    std::uint32_t storedLength;  ///< Less than `plainLength` when the block is compressed.
    std::uint32_t plainLength;
    std::uint64_t checksum;
};

/// Covers the block's place too, so that one which was moved or repeated does not pass.
std::uint64_t checksumOf(std::uint64_t offset, std::size_t plainLength, Bytes stored) {
    const std::array<std::uint64_t, 3> place{offset, stored.size(), plainLength};
    // The place is hashed first and seeds the hash of the stored bytes, so equal bytes at another
    // offset give another checksum.
    return XXH3_64bits_withSeed(stored.data(), stored.size(), XXH3_64bits(&place, sizeof place));
}

/// Zstandard needs four bytes for every 128 KiB, even of zeros.
constexpr std::uint64_t maxCompressionRatio = 1 << 15;

/// Below this, a frame's own header eats what compression would save.
constexpr std::size_t minCompressibleLength = 64;

constexpr int countBits = 7;
constexpr std::uint8_t moreFollows = 1 << countBits;

// Writer and reader share this test, so what the one accepts the other accepts too.
bool isValidText(std::string_view text) {
    return !text.empty() && text.size() <= maxTextLength && text.find('\0') == text.npos;
}

// The buffer grows but never shrinks. A later call on the same buffer may move it, which ends the
// views handed out before.
WritableBytes roomFor(std::size_t length, HostVector<std::byte>& buffer) {
    if (buffer.size() < length) buffer.resize(length);
    return {buffer.data(), length};
}

}  // namespace

void ZstdDeleter::operator()(ZSTD_CCtx* context) const noexcept {
    ZSTD_freeCCtx(context);
}

void ZstdDeleter::operator()(ZSTD_DCtx* context) const noexcept {
    ZSTD_freeDCtx(context);
}

void BlockWriter::start(std::uint64_t offset, int compressionLevel) {
    written_ = {.offset = offset};
    level_ = compressionLevel;
    pending_.clear();
}

Extent BlockWriter::finish() {
    // The last block of a run may be short; an empty run has no blocks at all.
    if (!pending_.empty()) writeBlock(pending_);
    pending_.clear();
    return written_;
}

void BlockWriter::write(Bytes bytes) {
    while (!bytes.empty()) {
        // `pending_` is never full here, so a piece always has at least one byte and the loop
        // moves on.
        const Bytes piece = bytes.first(std::min(bytes.size(), maxBlockLength - pending_.size()));
        bytes = bytes.subspan(piece.size());
        // A piece can be this long only when nothing is pending, so it goes out without a copy and
        // no order is lost.
        if (piece.size() == maxBlockLength) {
            writeBlock(piece);
        } else {
            pending_.insert(pending_.end(), piece.begin(), piece.end());
            // Here `finish` just writes out the full block; the run continues after it.
            if (pending_.size() == maxBlockLength) finish();
        }
    }
}

// Seven bits to a byte, lowest first, with the top bit set on all but the last: 300 becomes AC 02.
// Zero takes one byte.
void BlockWriter::writeCount(std::uint64_t count) {
    for (; count >= moreFollows; count >>= countBits) {
        writeByte(static_cast<std::uint8_t>(count | moreFollows));
    }
    writeByte(static_cast<std::uint8_t>(count));
}

void BlockWriter::writeText(std::string_view text) {
    if (!isValidText(text)) throw Refused();
    writeCount(text.size());
    write(std::as_bytes(std::span(text)));
}

void BlockWriter::writeBlock(Bytes plain) {
    utLongjmpIfInterruptPending();
    const Bytes stored = compress(plain);
    const std::uint64_t offset = written_.end();
    const BlockHeader header{.storedLength = static_cast<std::uint32_t>(stored.size()),
                             .plainLength = static_cast<std::uint32_t>(plain.size()),
                             .checksum = checksumOf(offset, plain.size(), stored)};
    storage_.write(offset, bytesOf(header));
    storage_.write(offset + sizeof header, stored);
    // Counted only after both writes, so if one throws, the run still ends before this block.
    written_.storedLength += sizeof header + stored.size();
    written_.plainLength += plain.size();
}

/// Gives `plain` itself unless compression makes it shorter.
Bytes BlockWriter::compress(Bytes plain) {
    if (level_ == uncompressed || plain.size() < minCompressibleLength) return plain;
    if (!context_) context_.reset(static_cast<ZSTD_CCtx*>(utOutOfMemoryCheck(ZSTD_createCCtx())));
    const WritableBytes packed = roomFor(ZSTD_compressBound(plain.size()), packed_);
    const std::size_t length = ZSTD_compressCCtx(context_.get(), packed.data(), packed.size(),
                                                 plain.data(), plain.size(), level_);
    // Equal lengths are how the reader knows a block is uncompressed, so a result that is not
    // shorter must be dropped. A failed compression falls back to the plain bytes as well.
    return ZSTD_isError(length) || length >= plain.size() ? plain : packed.first(length);
}

void BlockReader::start(const Extent& run) {
    // Bounds the claimed plain length by what is really stored, before anyone allocates for it: 1
    // MiB needs at least 2^20 / 2^15 = 32 stored bytes.
    require(storage_.holds(run.end()) && run.plainLength / maxCompressionRatio <= run.storedLength);
    unread_ = run;
    buffered_ = {};
}

Extent BlockReader::startSingle(std::uint64_t offset, std::uint64_t limit) {
    // The plain length is not known yet, so the largest one allowed stands in as the bound that
    // `readBlock` checks.
    unread_ = {.offset = offset, .storedLength = limit - offset, .plainLength = maxBlockLength};
    readBlock({});
    // `readBlock` moved `unread_.offset` past the block, so the difference is its stored length,
    // header included.
    const Extent block{offset, unread_.offset - offset, buffered_.size()};
    require(block.storedLength == sizeof(BlockHeader) + block.plainLength);
    // Only the buffered bytes remain to be read, so `finish` can pass once they are used up.
    unread_ = {};
    return block;
}

void BlockReader::finish() const {
    // Plain bytes may be used up while stored ones are left over, so both are checked.
    require(remaining() == 0 && unread_.storedLength == 0);
}

void BlockReader::read(WritableBytes bytes) {
    while (!bytes.empty()) {
        // A block decoded directly leaves `buffered_` empty, so the copy below moves nothing and
        // the loop goes on with the rest.
        if (buffered_.empty()) bytes = bytes.subspan(readBlock(bytes));
        const std::size_t count = std::min(bytes.size(), buffered_.size());
        std::copy_n(buffered_.data(), count, bytes.data());
        buffered_ = buffered_.subspan(count);
        bytes = bytes.subspan(count);
    }
}

std::uint8_t BlockReader::readByte() {
    // With no target the block must go to the buffer, and a block is never empty, so `front` has a
    // byte.
    if (buffered_.empty()) readBlock({});
    const std::byte byte = buffered_.front();
    buffered_ = buffered_.subspan(1);
    return std::to_integer<std::uint8_t>(byte);
}

std::uint64_t BlockReader::readCount() {
    std::uint64_t count = 0;
    for (int shift = 0;; shift += countBits) {
        const std::uint8_t byte = readByte();
        const std::uint64_t bits = byte % moreFollows;
        // Rejects bits that would be shifted out: the tenth byte, at shift 63, may only be 0 or 1.
        // The first test comes first because a shift by 64 or more is undefined.
        require(shift < 64 && (bits << shift >> shift) == bits);
        count |= bits << shift;
        if (byte < moreFollows) return count;
    }
}

std::string BlockReader::readText() {
    const std::uint64_t length = readCount();
    // Checked before the string is allocated, since the length comes from the file.
    require(length <= maxTextLength);
    std::string text(length, '\0');
    read(std::as_writable_bytes(std::span(text)));
    require(isValidText(text));
    return text;
}

std::size_t BlockReader::readBlock(WritableBytes target) {
    utLongjmpIfInterruptPending();
    BlockHeader header{};
    require(unread_.storedLength >= sizeof header);
    storage_.read(unread_.offset, writableBytesOf(header));
    const std::uint64_t length = sizeof header + header.storedLength;
    // These limits hold before any buffer is sized by the header, which its checksum has not
    // confirmed yet.
    require(0 < header.storedLength && header.storedLength <= header.plainLength &&
            header.plainLength <= std::min(maxBlockLength, unread_.plainLength) &&
            length <= unread_.storedLength);

    const bool direct = header.plainLength <= target.size();
    const bool compressed = header.storedLength < header.plainLength;
    const WritableBytes plain =
        direct ? target.first(header.plainLength) : roomFor(header.plainLength, buffer_);
    // An uncompressed block is read right where its plain bytes belong; a compressed one goes
    // through `packed_`.
    const WritableBytes stored = compressed ? roomFor(header.storedLength, packed_) : plain;
    storage_.read(unread_.offset + sizeof header, stored);
    // Must come before `decompress`, so that Zstandard sees only bytes that match their checksum.
    require(header.checksum == checksumOf(unread_.offset, plain.size(), stored));
    if (compressed) decompress(stored, plain);

    unread_ = {unread_.offset + length, unread_.storedLength - length,
               unread_.plainLength - plain.size()};
    if (direct) return plain.size();
    buffered_ = plain;
    return 0;
}

void BlockReader::decompress(Bytes packed, WritableBytes plain) {
    if (!context_) context_.reset(static_cast<ZSTD_DCtx*>(utOutOfMemoryCheck(ZSTD_createDCtx())));
    // Zstandard reports errors as huge sizes, so this one comparison catches failures as well as a
    // wrong length.
    require(plain.size() == ZSTD_decompressDCtx(context_.get(), plain.data(), plain.size(),
                                                packed.data(), packed.size()));
}

}  // namespace korvex::wkd
