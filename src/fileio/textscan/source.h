// Where textscan's characters come from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fileio/textscan/char_set.h"

namespace Vantrel::FileIO {

class vlAbsFile;

/// A reader looks ahead as far as it likes and then skips what it used, so nothing is ever pushed
/// back. Offsets count bytes from the present place.
class TextscanStream {
public:
    static constexpr int endOfData = -1;

    static std::unique_ptr<TextscanStream> over(std::u16string_view text);
    /// The file is left just after the last byte that was skipped.
    static std::unique_ptr<TextscanStream> over(vlAbsFile& file);

    virtual ~TextscanStream() = default;

    int byteAt(std::size_t offset) {
        return has(offset + 1) ? static_cast<unsigned char>(next_[offset]) : endOfData;
    }

    Utf8Char charAt(std::size_t offset) {
        const int byte = byteAt(offset);
        if (static_cast<unsigned>(byte) < 0x80) [[likely]] {
            return {static_cast<char32_t>(byte), 1};
        }
        return byte == endOfData ? Utf8Char{} : multiByteCharAt(offset);
    }

    bool atEnd() { return !has(1); }
    bool startsWith(std::string_view text) {
        return has(text.size()) && peekChars(text.size()) == text;
    }

    /// Bytes that have been looked at. The view lasts until the next look ahead.
    std::string_view peekChars(std::size_t size) const { return {next_, size}; }
    /// The bytes in memory from the present place on, which may be fewer than the data has: past
    /// them, `byteAt` and `charAt` look further. The view lasts until the next look ahead.
    std::string_view buffered() const { return {next_, end_}; }
    /// Looks at up to `size` bytes after a `mark`, without waiting for a pipe to deliver more.
    std::string_view peekAvailable(std::size_t size);
    void skip(std::size_t size) { next_ += size; }

    /// A count that grows as bytes are skipped.
    std::uint64_t progress() const { return passed_ + skippedInWindow(); }
    /// What the user is told: characters of a string, or the position in a file.
    virtual double position() = 0;

    /// Notes the present place, to which `rewind` returns once.
    virtual void mark() = 0;
    virtual void rewind() = 0;

protected:
    /// Widens the window to `size` bytes past the present place, or as far as the data goes.
    virtual void refill(std::size_t size) = 0;
    /// Whether a refill may have to wait for a writer.
    virtual bool mayWait() const { return false; }

    std::size_t skippedInWindow() const { return static_cast<std::size_t>(next_ - begin_); }
    void setWindow(std::string_view window, std::size_t skipped);

    /// The bytes before the window.
    std::uint64_t passed_ = 0;

private:
    bool inWindow(std::size_t size) const { return size <= static_cast<std::size_t>(end_ - next_); }
    bool has(std::size_t size) {
        if (inWindow(size)) {
            [[likely]] return true;
        }
        refill(size);
        return inWindow(size);
    }
    Utf8Char multiByteCharAt(std::size_t offset);

    const char* begin_ = nullptr;
    const char* next_ = nullptr;
    const char* end_ = nullptr;
};

}  // namespace Vantrel::FileIO
