// The layer that converts between a stream's character set and UTF-16.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <unicode/ucnv.h>

#include "korvex/ascii_blocks.h"

#include "fileio/stream/output_buffer.h"
#include "fileio/stream/stream.h"

namespace Vantrel::FileIO {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

/// Raises an error for a name that is not known. The empty name is the host's default.
Converter openConverter(const std::string& encoding);

struct DecodedChar {
    char16_t unit;
    std::size_t bytes;  ///< What to `unread` to have the character again.
};

/// Every character is read as one unit: one beyond the Basic Multilingual Plane as 0x1A, and bytes
/// that are not valid as the converter's substitute. Reading takes exactly the bytes of the
/// characters that it returns.
class TcodnStream : public stream {
public:
    static constexpr std::size_t noLimit = std::numeric_limits<std::size_t>::max();

    explicit TcodnStream(const std::string& encoding) : TcodnStream(openConverter(encoding)) {}
    explicit TcodnStream(Converter converter);

    /// The standard name of the character set, such as "windows-1252".
    const char* encodingName() const;

    /// Returns the number of characters written. UTF-16 is written as it lies in memory.
    std::size_t writeChars(std::u16string_view text);
    bool writeAscii(std::string_view text) override;

    /// Nothing at the end of the data.
    std::optional<DecodedChar> readChar() {
        const std::string_view bytes = peek();
        if (bytes.empty() || !isPlain(bytes.front())) return decodeChar();
        consume(1);
        return DecodedChar{static_cast<char16_t>(bytes.front()), 1};
    }

    /// These return the number of characters that they read, `count` unless the data ends first.
    std::size_t decodeChars(char16_t* destination, std::size_t count);
    std::size_t readChars(OutputBuffer& out, std::size_t count = noLimit);

    /// Appends to a char buffer the characters that `accepts`, at most `maxChars`, and returns
    /// their number. The first that it refuses stays unread.
    template <class Predicate>
    std::size_t readCharsWhile(OutputBuffer& out, std::size_t maxChars, Predicate accepts) {
        std::size_t taken = 0;
        for (; taken < maxChars; ++taken) {
            const auto next = readCharIf(accepts);
            if (!next) break;
            out.append(*next);
        }
        return taken;
    }

    /// Takes the next character only if there is one and `accepts` it.
    template <class Predicate>
    std::optional<char16_t> readCharIf(Predicate accepts) {
        const auto next = readChar();
        if (!next) return std::nullopt;
        if (accepts(next->unit)) return next->unit;
        unread(next->bytes);
        return std::nullopt;
    }

    void skipWhitespace();
    /// Skips white space, then appends the characters up to the next, and returns their number.
    std::size_t readWord(OutputBuffer& out, std::size_t maxChars = noLimit);

    /// Whether every character that a number, or the white space before it, may hold is a plain
    /// byte: then numbers can be read from the bytes themselves.
    bool numbersArePlain() const { return numbersArePlain_; }

    /// How UTF-16 and UTF-32 lay their units in the bytes.
    struct UnitLayout {
        std::size_t width;
        bool bigEndian;
    };
    /// The layout in UTF-16 or UTF-32, once the byte order is known; nothing in other character
    /// sets. There an ASCII character is the unit of its value.
    std::optional<UnitLayout> unitLayout();

protected:
    /// Decodes as at the start of the data, where a shift state or byte-order mark is met again.
    void restartDecoding();

    /// Whether the byte, between characters, is the ASCII character of its value in both
    /// directions. Such bytes, which are most of most files, bypass the converter.
    bool isPlain(char byte) const { return plain_[static_cast<unsigned char>(byte)]; }
    /// How many of the leading bytes are plain, and with `stopAtLineEnd` neither LF nor CR.
    std::size_t plainPrefixLength(std::string_view bytes, bool stopAtLineEnd) const {
        if (asciiIsPlain_) return asciiPrefixLength(bytes, stopAtLineEnd);
        return plainPrefixLengthByTable(bytes, stopAtLineEnd);
    }

private:
    struct Converted {
        std::size_t chars;
        std::size_t bytes;
    };

    void findPlainBytes();
    std::size_t plainPrefixLengthByTable(std::string_view bytes, bool stopAtLineEnd) const;
    bool encodeChars(std::u16string_view text);
    std::optional<DecodedChar> decodeChar();
    DecodedChar decodeUtf8();
    Converted convertToUnicode(std::span<char16_t> destination);
    std::size_t giveBackPendingBytes(std::size_t taken);
    void setConversionError(UErrorCode status);
    void settleByteOrder();
    void tellByteOrder();

    Converter converter_;
    UConverterType type_;
    /// The fewest bytes that a character takes, and in UTF-16 and UTF-32 the size of a unit.
    std::size_t unitBytes_;
    std::array<bool, 256> plain_{};
    /// Every ASCII byte is plain, so that they can be found a block at a time.
    bool asciiIsPlain_ = false;
    bool numbersArePlain_ = false;
    /// The last write ended with the first half of a surrogate pair, which the converter holds.
    bool encoderWaits_ = false;
    /// The byte-order mark that UTF-16 or UTF-32 is read by, once the first bytes have been seen;
    /// empty where the converter's own order holds.
    std::optional<std::string_view> byteOrder_;
};

}  // namespace Vantrel::FileIO
