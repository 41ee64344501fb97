#include "korvex/machine_format.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::array formats{DataSizeType::LittleEndian, DataSizeType::BigEndian,
                             DataSizeType::LittleEndian64, DataSizeType::BigEndian64};

template <class Word, class Reverse>
void reverseEach(void* elements, std::size_t count, Reverse reverse) {
    auto* bytes = static_cast<std::byte*>(elements);
    for (std::size_t i = 0; i < count; ++i, bytes += sizeof(Word)) {
        Word word;
        std::memcpy(&word, bytes, sizeof word);
        word = reverse(word);
        std::memcpy(bytes, &word, sizeof word);
    }
}

}  // namespace

DataSizeType utGetDataSizeType() noexcept {
    return std::endian::native == std::endian::big ? DataSizeType::BigEndian64
                                                   : DataSizeType::LittleEndian64;
}

std::span<const DataSizeType> utGetDataSizeTypes() noexcept {
    return formats;
}

const char* utGetDataSizeTypeName(DataSizeType format) noexcept {
    switch (format) {
        case DataSizeType::LittleEndian: return "little-endian";
        case DataSizeType::BigEndian: return "big-endian";
        case DataSizeType::LittleEndian64: return "little-endian-64";
        case DataSizeType::BigEndian64: return "big-endian-64";
    }
    return "";
}

ByteOrder utGetDataEndianType(DataSizeType format) noexcept {
    const bool big = format == DataSizeType::BigEndian || format == DataSizeType::BigEndian64;
    return big ? ByteOrder::Big : ByteOrder::Little;
}

void utDconvert(void* elements, std::size_t count, std::size_t elementBytes,
                DataSizeType format) noexcept {
    if (utGetDataEndianType(format) == utGetDataEndianType(utGetDataSizeType())) return;
    if (elementBytes == 2) {
        reverseEach<std::uint16_t>(elements, count, [](auto w) { return __builtin_bswap16(w); });
    } else if (elementBytes == 4) {
        reverseEach<std::uint32_t>(elements, count, [](auto w) { return __builtin_bswap32(w); });
    } else if (elementBytes == 8) {
        reverseEach<std::uint64_t>(elements, count, [](auto w) { return __builtin_bswap64(w); });
    }
}
