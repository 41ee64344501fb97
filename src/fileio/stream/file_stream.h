// The stream of an open file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "korvex/ut.h"

#include "fileio/stream/carry_byte.h"
#include "fileio/stream/char_attributes.h"
#include "fileio/stream/tcodn_stream.h"
#include "frame/handler.h"

namespace Vantrel::FileIO {

/// Buffers a file descriptor, which it does not own. Reading and writing may follow each other in
/// any order: at any time there is either unread input or unwritten output, never both.
class fileStream : public TcodnStream, public MemoryOperationOverloads {
public:
    /// The permission must outlive the stream.
    fileStream(int descriptor, Converter converter, const FilePermission& permission);

    std::size_t read(std::size_t count, void* buffer, std::size_t elemSize) override;
    std::size_t write(std::size_t count, const void* buffer, std::size_t elemSize) override;

    // These read as the C library's fscanf does. Their error is `Unknown` unless reading failed.
    std::optional<double> scanFloat(const ScanItem& item) override;
    std::optional<std::int64_t> scanSigned(const ScanItem& item, int base) override;
    std::optional<std::uint64_t> scanUnsigned(const ScanItem& item, int base) override;

    /// Small enough to be returned in registers, which matters at a line's pace.
    struct Line {
        kaArray* text;                 ///< A temporary of the running call, as it was created.
        std::size_t terminatorLength;  ///< How many of the last characters end the line.
    };

    /// A char row of the next line with its terminator (LF, CR, CR LF or LF CR), or of `maxChars`
    /// characters of it. Looks one byte further, so that `atEof` is true after the last line.
    Line readLine(std::size_t maxChars);

    /// The offset of the next byte that is read or written; nothing in a pipe.
    virtual std::optional<std::int64_t> getPosition();
    virtual bool setPosition(std::int64_t position);
    /// The bytes in the file, with those that are still buffered.
    virtual std::optional<std::int64_t> size();
    /// Passes buffered output on to the system. What cannot be written is dropped.
    virtual bool flush();
    virtual bool isScreen() const { return false; }

    /// Forgets the error, and that the end of the file was met.
    void clearError();
    /// Warns unless the character set is one of those that are supported.
    void checkEncoding() const;

    /// False, with the error that a write would meet, when the file is only open for reading.
    bool checkWritable();
    /// The byte that the next write replaces; zero where there is none or it cannot be read back.
    std::optional<std::uint8_t> byteUnderCursor();

    const FilePermission& permission() const { return permission_; }
    CarryByte& carry() { return carry_; }
    /// All the bytes that `write` has accepted so far, less those that a flush dropped.
    std::uint64_t bytesWritten() const { return bytesWritten_; }

protected:
    void underflow(std::size_t atLeast) override;
    /// Returns the number of bytes accepted.
    virtual std::size_t writeBytes(std::string_view bytes);

private:
    std::size_t readFromSystem(char* target, std::size_t bytes);
    std::size_t writeToSystem(std::string_view bytes);
    std::optional<std::int64_t> seek(std::int64_t offset, int origin);
    bool startWriting();
    void dropInput();
    /// Its text is null when the line is not a plain one.
    Line takePlainLine(std::size_t maxChars);
    Line decodeLine(std::size_t maxChars);

    int descriptor_;
    const FilePermission& permission_;
    HostVector<char> input_;
    HostVector<char> output_;
    /// How much the next refill asks for: little after a seek, more as reading goes on.
    std::size_t readAhead_;
    std::uint64_t bytesWritten_ = 0;
    CarryByte carry_{*this};
};

}  // namespace Vantrel::FileIO
