// Where the pieces of a format write.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "fileio/print/argument_source.h"
#include "fileio/print/output_string_stream.h"
#include "fileio/stream/tcodn_stream.h"

namespace Vantrel::FileIO {

/// A stream, or the text of a string stream, which takes characters as they are and never fails:
/// that one is written without a call through the stream for every field.
class PrintOutput {
public:
    explicit PrintOutput(TcodnStream& stream) : stream_(stream) {}
    explicit PrintOutput(outputStringStream& text) : stream_(text), text_(&text) {}

    /// These throw `PrintFailure` as soon as the stream has an error.
    void writeAscii(std::string_view ascii) {
        if (text_) return text_->appendAscii(ascii);
        stream_.writeAscii(ascii);
        checkStream();
    }
    void writeDecimal(const ScaledDecimal& digits) {
        if (text_) return text_->appendDecimal(digits);
        std::array<char, ScaledDecimal::maximumSize> ascii;
        digits.write(ascii.data());
        writeAscii({ascii.data(), digits.size()});
    }
    void writeChars(std::u16string_view chars) {
        if (text_) return text_->appendChars(chars);
        stream_.writeChars(chars);
        checkStream();
    }

    /// Room at the end of a string stream's text for `units` more, which the caller fills at
    /// once; null for another stream.
    char16_t* textRoom(std::size_t units) { return text_ ? text_->appendRoom(units) : nullptr; }
    /// The units written so far to a string stream; 0 for another stream.
    std::size_t textSize() const { return text_ ? text_->size() : 0; }
    /// Gives a string stream room for about that many more units at once. Another stream takes
    /// its text as it comes.
    void expect(std::size_t units) {
        if (text_) text_->reserve(units);
    }

private:
    void checkStream() const {
        if (stream_.error() != IoStatus::Ok) throw PrintFailure{stream_.error()};
    }

    TcodnStream& stream_;
    outputStringStream* text_ = nullptr;
};

}  // namespace Vantrel::FileIO
