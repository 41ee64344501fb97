// A run of bytes stored as blocks. Each block has a checksum and is compressed by itself, so no
// byte is interpreted before it is verified, and large arrays pass through without a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "korvex/ut.h"

#include "wkd/storage.h"

struct ZSTD_CCtx_s;
struct ZSTD_DCtx_s;

namespace korvex::wkd {

inline constexpr std::size_t maxBlockLength = 1 << 20;
inline constexpr std::size_t maxTextLength = 4096;
inline constexpr int uncompressed = 0;

/// The place of a run of blocks in the file.
struct Extent {
    std::uint64_t offset = 0;
    std::uint64_t storedLength = 0;
    std::uint64_t plainLength = 0;

    std::uint64_t end() const { return offset + storedLength; }
};

struct ZstdDeleter {
    void operator()(ZSTD_CCtx_s* context) const noexcept;
    void operator()(ZSTD_DCtx_s* context) const noexcept;
};

class BlockWriter {
public:
    explicit BlockWriter(Storage& storage) : storage_(storage) {}

    /// Begins a run, and forgets one that was not finished.
    void start(std::uint64_t offset, int compressionLevel);
    Extent finish();

    void write(Bytes bytes);
    void writeByte(std::uint8_t byte) { write(bytesOf(byte)); }
    void writeCount(std::uint64_t count);
    /// Throws `Refused` unless the text has 1 to `maxTextLength` bytes, none of them NUL.
    void writeText(std::string_view text);

private:
    void writeBlock(Bytes plain);
    Bytes compress(Bytes plain);

    Storage& storage_;
    Extent written_;
    int level_ = uncompressed;
    HostVector<std::byte> pending_;
    HostVector<std::byte> packed_;
    std::unique_ptr<ZSTD_CCtx_s, ZstdDeleter> context_;
};

/// Whatever does not fit the run or its checksums throws `Damaged`.
class BlockReader {
public:
    explicit BlockReader(Storage& storage) : storage_(storage) {}

    void start(const Extent& run);
    /// Begins a run of one uncompressed block, which ends by `limit`, and returns its place.
    Extent startSingle(std::uint64_t offset, std::uint64_t limit);
    /// Requires that the whole run has been read.
    void finish() const;

    /// The plain bytes left in the run.
    std::uint64_t remaining() const { return unread_.plainLength + buffered_.size(); }

    void read(WritableBytes bytes);
    std::uint8_t readByte();
    std::uint64_t readCount();
    std::string readText();

private:
    /// Decodes into `target` if the block fits there, else into the buffer. Returns the number of
    /// bytes that `target` received.
    std::size_t readBlock(WritableBytes target);
    void decompress(Bytes packed, WritableBytes plain);

    Storage& storage_;
    Extent unread_;
    Bytes buffered_;  ///< What is left of `buffer_`.
    HostVector<std::byte> buffer_;
    HostVector<std::byte> packed_;
    std::unique_ptr<ZSTD_DCtx_s, ZstdDeleter> context_;
};

}  // namespace korvex::wkd
