// The source or target of bytes behind every file and format builtin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <boost/core/noncopyable.hpp>

#include "korvex/ut.h"

#include "fileio/stream/io_status.h"

namespace Vantrel::FileIO {

class OutputBuffer;

/// A numeric directive of a scan format.
struct ScanItem {
    /// The most bytes that the number may take, after leading white space.
    std::size_t width = std::string_view::npos;
    /// The "%%" pairs in front of the directive. A file matches them; a text does not.
    std::size_t percentSigns = 0;
};

/// Input is offered as a window of buffered bytes: a reader looks at it with `peek` and takes what
/// it used with `consume`, so nothing is lost by looking ahead. A stream that only reads or only
/// writes leaves the other half as it is here, where it does nothing.
///
/// No operation raises an error because input or output failed. It says so in its result, and
/// leaves the reason in `error()`; the clean end of the data is no error.
class stream : boost::noncopyable {
public:
    /// How many consumed bytes `unread` can always give back.
    static constexpr std::size_t unreadLimit = 32;

    virtual ~stream() = default;

    IoStatus error() const { return error_; }
    void setError(IoStatus status) { error_ = status; }

    // ---- Input ----------------------------------------------------------------------------------

    /// The next bytes, which stay unread: at least `atLeast` unless the data ends or fails first,
    /// and usually many more. The view lasts until the next call other than `consume` or `unread`.
    /// Asking for more than is needed may wait on a pipe, and makes `atEof` true early.
    std::string_view peek(std::size_t atLeast = 1) {
        if (window().size() < atLeast) underflow(atLeast);
        return window();
    }

    /// Takes bytes that `peek` showed.
    void consume(std::size_t bytes) { next_ += bytes; }

    /// Gives back bytes just consumed: any of the present window, and `unreadLimit` before it.
    void unread(std::size_t bytes) { next_ -= bytes; }

    /// Whether a reader has looked past the last byte and none is left.
    bool atEof() const { return endSeen_ && next_ == end_; }

    /// Returns the number of whole elements read.
    virtual std::size_t read(std::size_t count, void* buffer, std::size_t elemSize);

    /// Appends up to `count` elements of the buffer's class, and returns how many arrived.
    std::size_t readBytesToBuffer(std::size_t count, OutputBuffer& out);

    // Each of these skips white space and reads one number. Nothing means failure, and `error()`
    // tells which. Integers beyond 64 bits saturate, as they do in `strtol` and `strtoul`.

    virtual std::optional<double> scanFloat(const ScanItem& item);
    /// Appends up to `most` numbers of `scanFloat` to a double buffer, and returns how many. The
    /// first that fails ends it, with the stream as that call left it.
    virtual std::size_t scanFloats(const ScanItem& item, OutputBuffer& out, std::size_t most);
    /// Base 0 follows the number's prefix, as %i does.
    virtual std::optional<std::int64_t> scanSigned(const ScanItem& item, int base);
    virtual std::optional<std::uint64_t> scanUnsigned(const ScanItem& item, int base);

    // ---- Output ---------------------------------------------------------------------------------

    /// Returns the number of whole elements written.
    virtual std::size_t write(std::size_t count, const void* buffer, std::size_t elemSize);

    /// Writes ready-made ASCII text, such as a formatted number, in the stream's character set.
    virtual bool writeAscii(std::string_view text) = 0;

protected:
    /// The unread bytes that are in memory.
    std::string_view window() const { return {next_, end_}; }
    void setWindow(std::string_view bytes) {
        next_ = bytes.data();
        end_ = next_ + bytes.size();
    }
    void setEndSeen(bool seen) { endSeen_ = seen; }

    /// Widens the window to `atLeast` bytes, or as far as the data goes. A stream whose window
    /// holds all its data from the start need not override this.
    virtual void underflow(std::size_t atLeast);

private:
    const char* next_ = nullptr;
    const char* end_ = nullptr;
    bool endSeen_ = false;
    IoStatus error_ = IoStatus::Ok;
};

}  // namespace Vantrel::FileIO
