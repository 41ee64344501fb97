/*
 * Presents a string or a file as the same window of bytes, which the base class reads and the two
 * sources supply. A string is one window from the start; a file's window points into its stream's
 * buffer, where bytes are consumed only when the window is dropped. `mark` has to come before
 * `rewind`, and together they let the data be read twice.
 */
#include "fileio/textscan/source.h"

#include <unicode/utf8.h>

#include "fileio/stream/file.h"

namespace Vantrel::FileIO {
namespace {

[[noreturn]] void raiseUnreadable() {
    kaErrMsgIdAndTxt("KORVEX:textscan:UnableToReadFile",
                     "Unable to read any data from the file, textscan may not have read access.");
}

class StringSource final : public TextscanStream {
public:
    explicit StringSource(std::u16string_view text) : text_(utf16_to_lcp(text)) {
        setWindow(text_, 0);
    }

    // Counts UTF-16 units and not bytes: after é and a comma, which take 3 bytes, it is 2.
    double position() override {
        return static_cast<double>(lcp_to_utf16({text_.data(), skippedInWindow()}).size());
    }
    void mark() override { mark_ = skippedInWindow(); }
    void rewind() override { setWindow(text_, mark_); }

private:
    void refill(std::size_t) override {}

    std::string text_;
    std::size_t mark_ = 0;
};

/// Reads straight from the buffer of the file's stream.
class FileSource final : public TextscanStream {
public:
    FileSource(vlAbsFile& file, fileStream& input) : file_(file), input_(input) {}
    // Hands over what was skipped, so that the stream goes on where the scan stopped; bytes that
    // were only peeked at stay in it.
    ~FileSource() override { input_.consume(skippedInWindow()); }

    double position() override {
        dropWindow();
        return static_cast<double>(input_.getPosition().value_or(passed_));
    }

    /// A pipe cannot go back, so what it delivers after the mark stays in the buffer.
    void mark() override {
        dropWindow();
        mark_ = input_.getPosition();
        keepingAll_ = !mark_;
        // `refill` raises any error it finds in the stream, so one left by `getPosition` must not
        // stay there.
        input_.setError(IoStatus::Ok);
    }

    void rewind() override {
        setWindow({}, 0);
        // While everything is kept, `refill` consumes nothing, so giving up the window is enough,
        // and `mark_`, which is empty then, is not read.
        if (!std::exchange(keepingAll_, false) && !input_.setPosition(*mark_)) {
            kaErrMsgIdAndTxt("KORVEX:textscan:GetNChars",
                             "Internal error resetting file position.");
        }
    }

private:
    void dropWindow() {
        // Both uses of the count have to come before `setWindow`, which sets it back to 0.
        input_.consume(skippedInWindow());
        passed_ += skippedInWindow();
        setWindow({}, 0);
    }

    void refill(std::size_t size) override {
        utLongjmpIfInterruptPending();
        if (!keepingAll_) dropWindow();
        // Not 0 only while everything is kept: with 300 bytes skipped and 50 wanted, 350 are
        // peeked at, and reading goes on at 300.
        const std::size_t skipped = skippedInWindow();
        setWindow(input_.peek(skipped + size), skipped);
        if (input_.error() == IoStatus::Ok) return;

        utLongjmpIfInterruptPending();
        file_.setLastError(input_.error());
        raiseUnreadable();
    }

    bool mayWait() const override { return keepingAll_; }

    vlAbsFile& file_;
    fileStream& input_;
    std::optional<std::int64_t> mark_;
    bool keepingAll_ = false;
};

}  // namespace

std::unique_ptr<TextscanStream> TextscanStream::over(std::u16string_view text) {
    return std::make_unique<StringSource>(text);
}

std::unique_ptr<TextscanStream> TextscanStream::over(vlAbsFile& file) {
    if (file.isScreen()) {
        kaErrMsgIdAndTxt("KORVEX:textscan:standardStream",
                         "TEXTSCAN cannot read from stdin, stdout, or stderr.");
    }
    fileStream* input = file.beginByteAccess();
    if (!input) raiseUnreadable();
    return std::make_unique<FileSource>(file, *input);
}

std::string_view TextscanStream::peekAvailable(std::size_t size) {
    // A source that may wait is not asked for more, so the result can be shorter than `size`.
    if (!mayWait()) has(size);
    return std::string_view(next_, end_).substr(0, size);
}

void TextscanStream::setWindow(std::string_view window, std::size_t skipped) {
    begin_ = window.data();
    next_ = begin_ + skipped;
    end_ = begin_ + window.size();
}

Utf8Char TextscanStream::multiByteCharAt(std::size_t offset) {
    // The byte at `offset` must be in the window already. `next_` is read again afterwards, since
    // `has` may move the window.
    has(offset + 1 + U8_COUNT_TRAIL_BYTES(next_[offset]));
    return firstCharOf({next_ + offset, end_});
}

}  // namespace Vantrel::FileIO
