// Where the bytes of a data file are: on disk, or in memory on their way from or to a stream.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>

#include "korvex/io.h"

namespace korvex::wkd {

static_assert(std::endian::native == std::endian::little && sizeof(std::size_t) == 8,
              "Numbers and indices are stored as they lie in memory.");

using Bytes = std::span<const std::byte>;
using WritableBytes = std::span<std::byte>;

template <class T>
Bytes bytesOf(const T& object) {
    return std::as_bytes(std::span(&object, 1));
}

template <class T>
WritableBytes writableBytesOf(T& object) {
    return std::as_writable_bytes(std::span(&object, 1));
}

class Storage {
public:
    virtual ~Storage() = default;

    /// Whether there really are that many bytes, whatever the file says of itself.
    virtual bool holds(std::uint64_t length) = 0;
    /// Throws `Damaged`.
    virtual void read(std::uint64_t offset, WritableBytes bytes) = 0;
    /// Throws `WriteFailed`.
    virtual void write(std::uint64_t offset, Bytes bytes) = 0;

    /// Waits until what was written is safe from a loss of power.
    virtual bool sync() noexcept { return true; }
    /// Ends the writing, and drops whatever lies past `length`.
    virtual bool finish(std::uint64_t length) noexcept = 0;
};

std::unique_ptr<Storage> fileStorage(ioFile file);

/// Takes from the stream only as many bytes as it is asked about.
std::unique_ptr<Storage> streamStorage(std::FILE* stream);

}  // namespace korvex::wkd
