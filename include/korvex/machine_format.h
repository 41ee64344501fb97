// The machine formats of binary files. All have IEEE numbers and integers of the same sizes, so
// they differ from this machine's in byte order at most.
#pragma once

#include <cstddef>
#include <span>

enum class DataSizeType {
    LittleEndian = 0,
    BigEndian = 1,
    LittleEndian64 = 5,
    BigEndian64 = 6,
};

enum class ByteOrder { Little, Big };

/// The format of this machine.
DataSizeType utGetDataSizeType() noexcept;
/// Every format there is.
std::span<const DataSizeType> utGetDataSizeTypes() noexcept;
/// Such as "big-endian".
const char* utGetDataSizeTypeName(DataSizeType format) noexcept;
ByteOrder utGetDataEndianType(DataSizeType format) noexcept;

/// Converts `count` elements of 1, 2, 4 or 8 bytes in place from `format` to this machine's
/// format, or back: the conversion is exact, and its own inverse.
void utDconvert(void* elements, std::size_t count, std::size_t elementBytes,
                DataSizeType format) noexcept;
