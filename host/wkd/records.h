// The outline of a data file: its header, and one record for each variable.
#pragma once

#include <cstdint>
#include <functional>

#include "korvex/wkd.h"

#include "wkd/blocks.h"

namespace korvex::wkd {

inline constexpr std::uint64_t firstRecordOffset = 32;

struct FileHeader {
    wkdFileType kind = wkdFileType::General;
    std::uint64_t committedLength = firstRecordOffset;  ///< Whatever lies past it does not count.
};

/// Whether the storage begins as a data file does, sound or not.
bool hasMagic(Storage& storage);
FileHeader readFileHeader(Storage& storage);
void writeFileHeader(Storage& storage, const FileHeader& header);

struct Record {
    wkdVariableInfo info;
    Extent payload;
    /// The payload begins with the identity of the object or handle that the value is. Files
    /// written before there were identities lack it.
    bool identified = false;
};

/// Whether a file of that kind may hold the variable.
bool admits(wkdFileType kind, const wkdVariableInfo& info);

/// Reads the head of the record at `offset`, and leaves its payload alone.
Record readRecord(BlockReader& in, std::uint64_t offset, const FileHeader& file);

/// Writes a record whose payload is what `writePayload` gives to `out`. Returns where it ends.
std::uint64_t writeRecord(BlockWriter& out, std::uint64_t offset, const wkdVariableInfo& info,
                          int compressionLevel, const std::function<void()>& writePayload);

}  // namespace korvex::wkd
