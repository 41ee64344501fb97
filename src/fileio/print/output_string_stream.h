// The stream that sprintf and sprintfc print into.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "fileio/print/number_text.h"
#include "fileio/stream/output_buffer.h"
#include "fileio/stream/tcodn_stream.h"

namespace Vantrel::FileIO {

/// Collects UTF-16 text in a block that a char array can adopt without a copy.
class outputStringStream final : public TcodnStream {
public:
    outputStringStream() : TcodnStream("UTF-16") {}

    std::size_t write(std::size_t count, const void* buffer, std::size_t elemSize) override;
    bool writeAscii(std::string_view text) override;

    // What `write` and `writeAscii` do, without a call through the stream.
    void appendChars(std::u16string_view text) {
        // A separator of one character, which most formats print, takes no loop.
        if (text.size() == 1) return text_.append(text.front());
        text_.appendAll<char16_t>(std::span(text));
    }
    void appendAscii(std::string_view text) { text_.appendAll<char16_t>(std::span(text)); }
    void appendDecimal(const ScaledDecimal& digits) { digits.write(appendRoom(digits.size())); }
    /// Room for `units` more, which the caller fills at once.
    char16_t* appendRoom(std::size_t units) { return text_.appendRoom<char16_t>(units); }

    std::size_t size() const { return text_.count(); }
    /// Room for that many more units, or for `OutputBuffer::maximumChunk` if that is less.
    void reserve(std::size_t units) { text_.reserve(units); }

    /// The text so far, until the next write.
    std::u16string_view text() const;
    void clear() { text_.clear(); }
    /// Hands the text to a new char row, which is 1-by-0 when there is none.
    kaArray* takeBuffer() { return text_.makeRowArray(); }

private:
    OutputBuffer text_{ClassId::Char};
};

}  // namespace Vantrel::FileIO
