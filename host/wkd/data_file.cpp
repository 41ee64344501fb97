// The public calls: open files, their directory, and the order in which writes become visible.

#include <sys/file.h>

#include <cerrno>
#include <unordered_map>

#include "korvex/ascii.h"
#include "korvex/io.h"
#include "korvex/wkd.h"

#include "wkd/failures.h"
#include "wkd/hooks.h"
#include "wkd/records.h"
#include "wkd/values.h"

namespace korvex::wkd {
namespace {

enum class Access { Read, Create, Append };

struct Mode {
    Access access = Access::Read;
    wkdFileType kind = wkdFileType::General;
    int compressionLevel = uncompressed;
};

// The longer prefixes are tried first, since "w" alone would also match "w4" and "w7.3". Reading
// ignores what follows the "r", and text with no known letter means reading too. "wz" compresses
// at level 1, "wz6" at level 6.
Mode parseMode(std::string_view text) {
    constexpr int defaultLevel = 1;
    Mode mode;
    if (takePrefix(text, "r")) return mode;
    if (takePrefix(text, "w4")) {
        mode = {Access::Create, wkdFileType::Matrices};
    } else if (takePrefix(text, "w7.3")) {
        mode = {Access::Create, wkdFileType::Large};
    } else if (takePrefix(text, "w")) {
        mode = {Access::Create};
    } else if (takePrefix(text, "u")) {
        mode = {Access::Append};
    }
    if (takePrefix(text, "z")) mode.compressionLevel = text.empty() ? defaultLevel : text[0] - '0';
    return mode;
}

const char* streamModeOf(Access access) {
    if (access == Access::Read) return "rb";
    // "r+b" neither creates nor empties a file, so appending needs one that exists.
    return access == Access::Create ? "wb" : "r+b";
}

// Initialized at compile time, so hooks set by another file's static constructor are not
// overwritten later.
constinit ObjectHooks hooks;

}  // namespace

void setObjectHooks(ObjectHooks newHooks) noexcept {
    hooks = newHooks;
}

const ObjectHooks& objectHooks() noexcept {
    return hooks;
}

}  // namespace korvex::wkd

using namespace korvex::wkd;

// An open data file. `header_.committedLength` marks the end of the valid records: reading stops
// there and the next record is written there. Writing is refused until `allowWriting` is called,
// and the new length reaches the file only in `close`.
struct WKDFile {
public:
    WKDFile(std::unique_ptr<Storage> storage, Mode mode)
        : storage_(std::move(storage)), mode_(mode), header_{.kind = mode.kind} {}

    wkdFileType kind() const { return header_.kind; }

    /// False when this is no data file. Damage behind the first bytes shows when it is read.
    bool readHeader() {
        try {
            if (!hasMagic(*storage_)) return false;
            header_ = readFileHeader(*storage_);
        } catch (const Damaged&) {
            // A damaged header still counts as a data file, so that `directory` can report it as
            // incomplete and `getNext` as damaged.
            headerDamaged_ = true;
        }
        return true;
    }

    /// Objects that the variables of this save share come back shared, but never with those of
    /// an earlier save to the same file.
    void allowWriting() {
        writing_ = true;
        // Takes the committed length as it is now, so an existing header must be read first.
        saved_.emplace(header_.committedLength);
    }

    // Lists each name once, at the place of its last record: for x, y, x it gives y and then the
    // second x. It also fills the index that `get` searches.
    wkdDirectory directory() {
        HostVector<Record> all;
        wkdDirectory directory{.complete = scan(all)};
        // Later records overwrite earlier ones of the same name.
        for (const Record& record : all) records_[record.info.name] = record;
        for (Record& record : all) {
            // The payload offset tells records of one name apart. The lookup must come before the
            // move, which empties the name.
            if (records_[record.info.name].payload.offset == record.payload.offset) {
                directory.variables.push_back(std::move(record.info));
            }
        }
        return directory;
    }

    // Finds only what the latest `directory` call indexed, so that has to run first.
    wkdVariable get(const std::string& name) {
        const auto found = records_.find(name);
        if (found == records_.end()) return {.error = wkdError::NoVariable};
        return readVariable(found->second);
    }

    wkdVariable getNext() {
        if (headerDamaged_) throw Damaged();
        if (next_ == header_.committedLength) return {.error = wkdError::NoVariable};
        // `next_` moves on before the contents are read, so if they prove damaged the following
        // call continues with the next record.
        return readVariable(advance(next_));
    }

    wkdPutResult put(std::string_view name, const kaArray* value, bool global) {
        // `saved_` is set together with `writing_`, so past this line it can be dereferenced.
        if (!writing_) return wkdPutResult::CannotAppend;
        const wkdVariableInfo info{.name = std::string(name),
                                   .shape = wkdShapeOf(value),
                                   .bytes = kaGetNumberOfBytes(value),
                                   .global = global};
        if (!admits(kind(), info)) return wkdPutResult::Refused;
        try {
            // Assigned only when the whole record was written. After an exception the length is
            // unchanged, and the next record goes over the partial one.
            header_.committedLength =
                writeRecord(out_, header_.committedLength, info, mode_.compressionLevel,
                            [&] { writeContents(out_, value, *saved_); });
            return wkdPutResult::Stored;
        } catch (const Refused&) {
            return wkdPutResult::Refused;
        } catch (const WriteFailed&) {
            return wkdPutResult::WriteFailed;
        }
    }

    /// The header is written last: until then a new file is no data file, and one that is being
    /// appended to is what it was.
    bool close() noexcept {
        // Only the first call does the work. A later one, such as that of the handle's deleter
        // after `wkdClose`, returns true at once.
        if (!std::exchange(writing_, false)) return true;
        try {
            // The new records must be on disk before the header that counts them. Otherwise a
            // crash between the two could leave a header pointing at data that never arrived.
            if (mode_.access == Access::Append && !storage_->sync()) return false;
            writeFileHeader(*storage_, header_);
            return storage_->finish(header_.committedLength);
        } catch (const std::exception&) {
            return false;
        }
    }

private:
    /// Reads the head of the record at `offset`, and moves that on to the next.
    Record advance(std::uint64_t& offset) {
        Record record = readRecord(in_, offset, header_);
        // Checked before `offset` moves, so a record that claims to reach past the end of the
        // storage is never stepped over.
        require(storage_->holds(record.payload.end()));
        offset = record.payload.end();
        return record;
    }

    /// False when damage came before the end.
    bool scan(HostVector<Record>& records) {
        // Records read before the damage stay in `records`, so the directory can still list them.
        try {
            for (std::uint64_t offset = firstRecordOffset; offset < header_.committedLength;) {
                records.push_back(advance(offset));
            }
            return !headerDamaged_;
        } catch (const Damaged&) {
            return false;
        }
    }

    wkdVariable readVariable(const Record& record) {
        wkdVariable variable{.name = record.info.name, .global = record.info.global};
        // The name is still returned with the error, but the payload is not touched.
        if (record.info.tooLarge) {
            variable.error = wkdError::TooLarge;
        } else {
            in_.start(record.payload);
            variable.value = readContents(in_, record.info.shape, record.identified, loaded_,
                                          variable.unknownClasses);
        }
        return variable;
    }

    // Declared before `in_` and `out_`, whose initializers dereference it; members are initialized
    // in this order.
    std::unique_ptr<Storage> storage_;
    BlockReader in_{*storage_};
    BlockWriter out_{*storage_};
    Mode mode_;
    FileHeader header_;
    bool headerDamaged_ = false;
    bool writing_ = false;
    std::uint64_t next_ = firstRecordOffset;
    std::unordered_map<std::string, Record> records_;  ///< The last of each name.
    std::optional<SavedObjects> saved_;
    LoadedObjects loaded_;
};

namespace {

wkdHandle makeHandle(std::unique_ptr<Storage> storage, Mode mode) {
    return wkdHandle(std::make_unique<WKDFile>(std::move(storage), mode).release());
}

// Turns damage into an error result. Other exceptions pass through to the caller.
wkdVariable unlessDamaged(const auto& read) {
    try {
        return read();
    } catch (const Damaged&) {
        return {.error = wkdError::Damaged};
    }
}

}  // namespace

void wkdCloser::operator()(WKDFile* file) const noexcept {
    // The result of `close` is lost here, so a caller who must know whether the data was stored
    // uses `wkdClose`.
    std::unique_ptr<WKDFile>(file)->close();
}

wkdHandle wkdOpen(std::string_view name, std::string_view modeText) {
    // If the file cannot be opened, the other overload gets an empty stream and returns null.
    return wkdOpen(ioFopen(name, streamModeOf(parseMode(modeText).access)), modeText);
}

wkdHandle wkdOpen(ioFile stream, std::string_view modeText) {
    if (!stream) return nullptr;
    const Mode mode = parseMode(modeText);
    // Two appends at once would write over each other. Some file systems have no locks at all.
    const bool busy = mode.access == Access::Append &&
                      flock(fileno(stream.get()), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;

    // The move empties `stream`, so the lock above has to be tried first.
    wkdHandle file = makeHandle(fileStorage(std::move(stream)), mode);
    // Appending also needs an undamaged directory, because new records go right behind the old
    // ones.
    if ((mode.access != Access::Create && !file->readHeader()) ||
        (mode.access == Access::Append && !file->directory().complete)) {
        // Writing was not allowed yet, so closing here leaves the file as it was.
        file.reset();
        // Zero means that the file was opened but its contents were rejected. It is set after the
        // reset, which may change `errno` itself.
        errno = 0;
    } else if (mode.access != Access::Read && !busy) {
        file->allowWriting();
    }
    return file;
}

wkdHandle wkdCreateWKDFile(std::FILE* stream, std::string_view modeText) {
    const Mode mode = parseMode(modeText);
    std::unique_ptr<Storage> storage = streamStorage(stream);
    // A stream that has ended before it began holds no variables.
    const bool hasHeader = mode.access == Access::Read && storage->holds(1);
    wkdHandle file = makeHandle(std::move(storage), mode);
    // Anything but a data file gives null, while an empty stream gives a handle.
    if (hasHeader && !file->readHeader()) return nullptr;
    // Appending is not offered on a caller's stream: such a handle is returned, but refuses every
    // put.
    if (mode.access == Access::Create) file->allowWriting();
    return file;
}

bool wkdClose(wkdHandle file) noexcept {
    // A null handle counts as closed. The handle was passed by value, so the file is destroyed on
    // return whatever the result.
    return !file || file->close();
}

wkdFileType wkdGetFileType(const WKDFile& file) noexcept {
    return file.kind();
}

wkdDirectory wkdGetDir(WKDFile& file) {
    return file.directory();
}

wkdVariable wkdGetVariable(WKDFile& file, const std::string& name) {
    return unlessDamaged([&] { return file.get(name); });
}

wkdVariable wkdGetNextVariable(WKDFile& file) {
    return unlessDamaged([&] { return file.getNext(); });
}

wkdPutResult wkdPutVariable(WKDFile& file, std::string_view name, const kaArray* value) {
    return file.put(name, value, false);
}

wkdPutResult wkdPutVariableAsGlobal(WKDFile& file, std::string_view name, const kaArray* value) {
    return file.put(name, value, true);
}
