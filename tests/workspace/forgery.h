// Data files with any contents and the right checksums, made from docs/wkd-format.md alone.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <xxhash.h>

namespace korvex::forgery {

template <class... T>
std::string raw(T... numbers) {
    return (std::string(reinterpret_cast<const char*>(&numbers), sizeof numbers) + ...);
}

/// Also for single bytes below 128, such as classes, flags and tags.
inline std::string counts(std::initializer_list<std::uint64_t> numbers) {
    std::string bytes;
    for (std::uint64_t number : numbers) {
        for (; number >= 0x80; number >>= 7) bytes += static_cast<char>(number | 0x80);
        bytes += static_cast<char>(number);
    }
    return bytes;
}

inline std::string text(std::string_view characters) {
    return counts({characters.size()}).append(characters);
}

/// An uncompressed block that has no checksum yet.
inline std::string block(std::string_view bytes) {
    const auto length = static_cast<std::uint32_t>(bytes.size());
    return raw(length, length, std::uint64_t{}).append(bytes);
}

/// `description` is the head from the name on.
inline std::string record(std::string_view description, std::string_view contents) {
    const std::string payload = contents.empty() ? "" : block(contents);
    return block(raw(payload.size(), contents.size()).append(description)) + payload;
}

/// The file of these records, with a checksum in each block.
inline std::string file(std::string_view records, std::uint32_t kind = 2) {
    constexpr std::size_t headerSize = 32;
    constexpr std::size_t blockHeaderSize = 16;
    std::string bytes("\x8bWKD\r\n\0\n", 8);
    bytes += raw(std::uint32_t{1}, kind, headerSize + records.size());
    bytes += raw(XXH3_64bits(bytes.data(), bytes.size()));
    bytes += records;
    for (std::size_t offset = headerSize; offset + blockHeaderSize <= bytes.size();) {
        std::uint32_t lengths[2];
        std::memcpy(lengths, &bytes[offset], sizeof lengths);
        const std::string place = raw(offset, std::uint64_t{lengths[0]}, std::uint64_t{lengths[1]});
        const auto stored = std::string_view(bytes).substr(offset + blockHeaderSize, lengths[0]);
        const std::uint64_t checksum = XXH3_64bits_withSeed(
            stored.data(), stored.size(), XXH3_64bits(place.data(), place.size()));
        std::memcpy(&bytes[offset + sizeof lengths], &checksum, sizeof checksum);
        offset += blockHeaderSize + stored.size();
    }
    return bytes;
}

}  // namespace korvex::forgery
