/*
 * Stores and checks the outline of a data file: a checksummed header of fixed size at offset 0,
 * and records made of a head and a payload. The head holds the payload's lengths and the
 * variable's name, flags and shape, so a variable can be described without decoding its value.
 * Writing goes head, payload, head again, because the lengths are known last. Reading holds a
 * record against the file's kind and committed length before returning it.
 */
#include "wkd/records.h"

#include <array>
#include <limits>

#include <xxhash.h>

#include "wkd/failures.h"
#include "wkd/values.h"

namespace korvex::wkd {
namespace {

/// A transfer that drops the high bit or changes line ends spoils the first bytes already.
using Magic = std::array<char, 8>;
constexpr Magic magic{'\x8b', 'W', 'K', 'D', '\r', '\n', '\0', '\n'};
constexpr std::uint32_t revision = 1;

struct StoredHeader {
    Magic magic;
    std::uint32_t revision;
    std::uint32_t kind;
    std::uint64_t committedLength;
    std::uint64_t checksum;
};
// 8 + 4 + 4 + 8 + 8 bytes make 32 without padding, so the struct can be stored as it lies in
// memory.
static_assert(sizeof(StoredHeader) == firstRecordOffset);

std::uint64_t checksumOf(const StoredHeader& header) {
    // Covers the 24 bytes in front of the checksum field, so the field can be filled in
    // afterwards.
    return XXH3_64bits(&header, offsetof(StoredHeader, checksum));
}

constexpr std::uint8_t globalFlag = 1;
constexpr std::uint8_t bytesKnownFlag = 2;
constexpr std::uint8_t identifiedFlag = 4;

/// The lengths have a fixed width, so that the head keeps its size when they are filled in.
Extent writeHead(BlockWriter& out, std::uint64_t offset, const Record& record) {
    const wkdVariableInfo& info = record.info;
    // Compression could give the two passes different sizes, and the second would then run into
    // the payload.
    out.start(offset, uncompressed);
    out.write(bytesOf(record.payload.storedLength));
    out.write(bytesOf(record.payload.plainLength));
    out.writeText(info.name);
    out.writeByte((info.global ? globalFlag : 0) | (info.bytes ? bytesKnownFlag : 0) |
                  (record.identified ? identifiedFlag : 0));
    if (info.bytes) out.writeCount(*info.bytes);
    writeShape(out, info.shape);
    return out.finish();
}

}  // namespace

bool hasMagic(Storage& storage) {
    Magic start{};
    // Storage too short for the magic yields false here, where read alone would throw.
    if (storage.holds(sizeof start)) storage.read(0, writableBytesOf(start));
    return start == magic;
}

FileHeader readFileHeader(Storage& storage) {
    StoredHeader stored{};
    storage.read(0, writableBytesOf(stored));
    const FileHeader header{static_cast<wkdFileType>(stored.kind), stored.committedLength};
    require(stored.checksum == checksumOf(stored) && stored.revision == revision);
    require(header.kind >= wkdFileType::Matrices && header.kind <= wkdFileType::Large);
    // The upper bound keeps the length within the signed offsets that the system's file calls
    // take.
    require(header.committedLength >= firstRecordOffset &&
            header.committedLength <= std::numeric_limits<std::int64_t>::max());
    return header;
}

void writeFileHeader(Storage& storage, const FileHeader& header) {
    StoredHeader stored{.magic = magic,
                        .revision = revision,
                        .kind = static_cast<std::uint32_t>(header.kind),
                        .committedLength = header.committedLength};
    stored.checksum = checksumOf(stored);
    storage.write(0, bytesOf(stored));
}

bool admits(wkdFileType kind, const wkdVariableInfo& info) {
    if (!utIsIdentifier(info.name) || info.name.size() > utMaxNameLength) return false;
    if (kind != wkdFileType::Matrices) return true;
    const ClassId id = info.shape.classId;
    return info.name.size() <= wkdMaxShortNameLength && info.shape.dimensions.size() == 2 &&
           (id == ClassId::Double || id == ClassId::Char);
}

Record readRecord(BlockReader& in, std::uint64_t offset, const FileHeader& file) {
    // The payload starts where the head's block ends, so its offset is not stored.
    Record record{.payload = {.offset = in.startSingle(offset, file.committedLength).end()}};
    wkdVariableInfo& info = record.info;
    in.read(writableBytesOf(record.payload.storedLength));
    in.read(writableBytesOf(record.payload.plainLength));
    info.name = in.readText();
    const std::uint8_t flags = in.readByte();
    // A bit outside the three known flags, such as 8, is refused.
    require((flags & ~(globalFlag | bytesKnownFlag | identifiedFlag)) == 0);
    info.global = flags & globalFlag;
    record.identified = flags & identifiedFlag;
    if (flags & bytesKnownFlag) info.bytes = in.readCount();
    info.shape = readShape(in);
    // Too many elements are noted and not refused, so the head of such a variable can still be
    // read. Its contents are refused later by the decoder.
    info.tooLarge = !elementCount(info.shape);
    in.finish();
    require(!record.identified || hasIdentity(info.shape.classId));
    require(admits(file.kind, info));
    // Subtracting avoids the wrap that adding a huge stored length to the offset could cause.
    require(record.payload.storedLength <= file.committedLength - record.payload.offset);
    return record;
}

std::uint64_t writeRecord(BlockWriter& out, std::uint64_t offset, const wkdVariableInfo& info,
                          int compressionLevel, const std::function<void()>& writePayload) {
    // The payload of an object or a handle begins with its identity.
    Record record{.info = info, .identified = hasIdentity(info.shape.classId)};
    const Extent head = writeHead(out, offset, record);
    if (head.plainLength > maxBlockLength) throw Refused();
    out.start(head.end(), compressionLevel);
    writePayload();
    record.payload = out.finish();
    // Only the two lengths differ from the first pass, so the head covers the same bytes again and
    // the payload stays as it is.
    writeHead(out, offset, record);
    return record.payload.end();
}

}  // namespace korvex::wkd
