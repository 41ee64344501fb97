// The reader behind the textscan builtin.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fileio/textscan/column.h"
#include "fileio/textscan/layout.h"

namespace Vantrel::FileIO {

/// Applies a format to the source again and again, and collects what it reads in columns.
class Textscan {
public:
    /// How many rows to read; nothing for all.
    using RowCount = std::optional<std::uint64_t>;

    Textscan(const TextscanOptions& options, TextscanStream& source);

    /// Returns the cell of results. An empty format reads as many numbers a row as the data has.
    kaArray* read(std::string format, RowCount rows);

private:
    enum class Status { Read, Mismatch, BufferOverflow };
    /// Which items may be read by `readPlainField`, worked out once for all rows.
    enum class Plain : std::uint8_t { No, Number, String };

    /// The bytes and the characters of a field.
    struct Extent {
        std::size_t bytes = 0;
        std::size_t characters = 0;
    };

    std::string buildFormat(RowCount& rows);
    void makePlan();
    std::size_t countFields();

    void readRows(RowCount rows);
    /// False when reading is to end.
    bool readRow(std::uint64_t row);
    void handleError(Status status, std::uint64_t row, std::size_t position);

    // These store what they read in `column`, which is null for an item without output.
    /// What `readField` comes to where the bytes in memory show the whole field in ASCII, and a
    /// byte after it that ends it. False where they don't, and nothing was read.
    bool readPlainField(Plain plain, TextscanColumn* column);
    Status readField(const TextscanItem& item, TextscanColumn* column);
    Status readNumber(const TextscanItem& item, TextscanColumn* column);
    Status readLiteral(const TextscanItem& item);
    Status readQuoted(const TextscanItem& item, TextscanColumn* column);
    Status readNegatedSet(const TextscanItem& item, TextscanColumn* column);
    Status takeText(Extent extent, std::size_t minimum, TextscanColumn* column);

    /// The run of at most `width` characters that comes next and that `accepts` holds for.
    template <class Predicate>
    Extent measure(std::size_t width, Predicate accepts);
    bool matchTreatAsEmpty();

    std::size_t longestField() const { return options_.bufferSize - 1; }
    std::size_t widthOf(const TextscanItem& item) const {
        return std::min(item.width, longestField());
    }

    const TextscanOptions& options_;
    TextscanStream& source_;
    TextLayout layout_;
    CharSet exponentLetters_;
    std::vector<TextscanItem> items_;
    std::vector<TextscanColumn> columns_;
    std::vector<Plain> plan_;
    /// The bytes that may end a plain number, and those at which a plain string ends or is not
    /// plain.
    ByteSet numberEnds_{};
    ByteSet stringStops_{};
    /// The text of a %q field, without its quotes.
    std::string unquoted_;
};

template <class Predicate>
Textscan::Extent Textscan::measure(std::size_t width, Predicate accepts) {
    Extent extent;
    while (extent.characters < width) {
        // ASCII in memory is looked at byte by byte; anything else, or the end of what is in
        // memory, a character at a time.
        const std::string_view bytes = source_.buffered();
        while (extent.characters < width && extent.bytes < bytes.size()) {
            const auto byte = static_cast<unsigned char>(bytes[extent.bytes]);
            if (byte >= 0x80) break;
            if (!accepts(Utf8Char{byte, 1})) return extent;
            ++extent.bytes;
            ++extent.characters;
        }
        if (extent.characters == width) break;
        const Utf8Char c = source_.charAt(extent.bytes);
        if (!c || !accepts(c)) break;
        extent.bytes += c.size;
        ++extent.characters;
    }
    return extent;
}

}  // namespace Vantrel::FileIO
