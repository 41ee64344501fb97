// What a file identifier stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/core/noncopyable.hpp>

#include "korvex/io.h"
#include "korvex/ka.h"

#include "fileio/stream/char_attributes.h"
#include "fileio/stream/file_stream.h"
#include "fileio/stream/io_status.h"
#include "fileio/stream/numeric_attributes.h"
#include "frame/handler.h"

namespace Vantrel::FileIO {

class PrecisionString;

enum class SeekOrigin { Start = -1, Current = 0, End = 1 };

/// What a reading operation yields.
struct ReadResult {
    ArrayPtr values;
    std::size_t count;
};

/// An open file. No operation raises an error because input or output failed: each leaves its own
/// outcome, and nothing older, in `lastError`.
class vlAbsFile : public MemoryOperationOverloads, boost::noncopyable {
public:
    virtual ~vlAbsFile() = default;

    /// False for the standard files, which are never closed, and when written data was lost.
    virtual bool close() { return false; }

    const std::string& name() const { return name_; }
    const FilePermission& permission() const { return permission_; }
    const MachineFormat& machineFormat() const { return machineFormat_; }
    const char* encodingName() const { return stream_->encodingName(); }
    /// Whether this is one of the command window's three files.
    bool isScreen() const { return stream_->isScreen(); }

    IoStatus lastError() const { return lastError_; }
    void setLastError(IoStatus status) { lastError_ = status; }
    /// Also forgets that the end of the file was met.
    void clearError();

    /// Begins an operation on whole bytes: forgets the last outcome, writes out pending bits and
    /// gives the stream. Null, with the last error set, when those bits cannot be written.
    fileStream* beginByteAccess();

    /// -1 on failure, and for the command window.
    std::int64_t ftell();
    /// Refuses to leave the file at either end. `offset` is a numeric scalar.
    bool fseek(const kaArray* offset, SeekOrigin origin);
    bool feof();

    /// In place of a text, the line is the double -1 when there is nothing more to read.
    fileStream::Line fgets(std::size_t maxChars);

    ReadResult fread(const SizeAttribute& size, const PrecisionString& precision,
                     std::uint64_t skip);
    /// Returns the number of elements written.
    std::size_t fwrite(const kaArray* data, const PrecisionString& precision, std::uint64_t skip);

    /// These two take the format with its escapes. `fprintf` returns the number of bytes written.
    std::uint64_t fprintf(std::u16string format, Arguments values);
    ReadResult fscanf(const SizeAttribute& size, std::u16string format);

protected:
    vlAbsFile(std::string name, FilePermission permission, MachineFormat machineFormat);

    /// Forgets the outcome of the last operation.
    void beginOperation();
    /// Makes the stream's error, or `fallback` if it has none, the last error; returns false.
    bool fail(IoStatus fallback);
    /// Flushes the stream if the permission asks for that. Only a failure changes the last error.
    bool flush();
    /// Explains a read that fell short, unless the system gave a reason: nothing came from a file
    /// that was not opened for reading, or the file has ended.
    void probeReadFailure(bool nothingRead);

    std::string name_;
    FilePermission permission_;
    MachineFormat machineFormat_;
    std::unique_ptr<fileStream> stream_;
    IoStatus lastError_ = IoStatus::Ok;

private:
    bool seekWithin(std::int64_t offset, SeekOrigin origin);
};

/// A file on disk, opened by name.
class vlFile final : public vlAbsFile {
public:
    vlFile(std::string name, FilePermission permission, MachineFormat machineFormat);
    /// Closes the file if it is still open.
    ~vlFile() override;

    /// A file to read is also looked for on the search path. Raises an error for an encoding that
    /// is not known; the empty one is the default.
    bool open(const std::string& encoding);
    bool close() override;

private:
    bool release();

    ioFile file_;
    std::string fullName_;
};

/// One of the command window's files.
template <class Stream>
class vlSystemFile final : public vlAbsFile {
public:
    vlSystemFile(std::string name, FilePermission::Mode mode)
        : vlAbsFile(std::move(name), FilePermission(mode), {}) {
        stream_ = std::make_unique<Stream>(permission_);
    }
};

}  // namespace Vantrel::FileIO
