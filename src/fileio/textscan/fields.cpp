// Reading one field of each kind.
#include "fileio/textscan/textscan.h"

namespace Vantrel::FileIO {
namespace {

bool isImaginaryUnit(int byte) {
    return byte == 'i' || byte == 'j';
}

}  // namespace

// Every false is returned before anything is skipped, so `readField` can still start at the same
// place.
bool Textscan::readPlainField(Plain plain, TextscanColumn* column) {
    // Neither kind of field is longer than this.
    const std::string_view bytes = source_.buffered().substr(0, longestField());
    if (plain == Plain::Number) {
        const ScannedNumber number = peekPlainNumber(bytes, numberEnds_);
        if (number.size == 0) return false;
        // A field that begins with a separator is empty.
        if (layout_.separators().contains(static_cast<unsigned char>(bytes[0]))) return false;
        source_.skip(number.size);
        if (column) column->addNumber(number, nullptr);
        return true;
    }

    // Reaching the end of the bytes without a stop means that the field may go on past them, so
    // that case is not settled here.
    std::size_t size = 0;
    while (size < bytes.size() && !stringStops_[static_cast<unsigned char>(bytes[size])]) ++size;
    // Beyond ASCII, the general path looks at whole characters.
    if (size == bytes.size() || static_cast<unsigned char>(bytes[size]) >= 0x80) return false;
    source_.skip(size);
    if (column) column->addText(bytes.substr(0, size));
    return true;
}

Textscan::Status Textscan::readField(const TextscanItem& item, TextscanColumn* column) {
    using enum TextscanItem::Kind;
    const std::size_t width = widthOf(item);
    switch (item.kind) {
        case Number: return readNumber(item, column);
        case Literal: return readLiteral(item);
        case Quoted: return readQuoted(item, column);
        case NegatedSet: return readNegatedSet(item, column);
        // The second argument is the least number of characters. A %3c that finds two is a
        // mismatch, a set needs one, and a string may be empty.
        case Characters:
            return takeText(measure(width, [](Utf8Char) { return true; }), width, column);
        case Set:
            return takeText(measure(width, [&](Utf8Char c) { return item.set.contains(c); }), 1,
                            column);
        case String: {
            const CharSet& ends = layout_.stringEnds();
            return takeText(measure(width, [&](Utf8Char c) { return !ends.contains(c); }), 0,
                            column);
        }
    }
    kaErrMsgIdAndTxt("KORVEX:textscan:readNextInputField",
                     "Attempt to read unknown format from file.");
}

Textscan::Status Textscan::takeText(Extent extent, std::size_t minimum, TextscanColumn* column) {
    const std::string_view text = source_.peekChars(extent.bytes);
    // The characters are passed even if the status is a failure. `text` is read after this, so the
    // peeked bytes must outlive the skip.
    source_.skip(extent.bytes);
    if (extent.characters >= longestField()) return Status::BufferOverflow;
    if (extent.characters < minimum) return Status::Mismatch;
    if (column) column->addText(text);
    return Status::Read;
}

Textscan::Status Textscan::readLiteral(const TextscanItem& item) {
    std::string_view rest = item.text;
    // `rest` shrinks with each match, so what is left tells how the literal fared. For "abc" at
    // "abx", two characters are passed, "c" remains, and the result is a mismatch.
    const Extent matched = measure(item.text.size(), [&](Utf8Char c) {
        if (firstCharOf(rest).code != c.code) return false;
        rest.remove_prefix(c.size);
        return true;
    });
    const Status status = takeText(matched, 0, nullptr);
    return status == Status::Read && !rest.empty() ? Status::Mismatch : status;
}

Textscan::Status Textscan::readQuoted(const TextscanItem& item, TextscanColumn* column) {
    unquoted_.clear();
    bool inQuotes = source_.byteAt(0) == '"';
    source_.skip(inQuotes);

    std::size_t characters = 0;
    while (const Utf8Char c = source_.charAt(0)) {
        // Inside quotes, a quote followed by another is one kept quote; a single one closes and is
        // dropped. So "a""b" gives a"b, and what follows the closing quote is read on up to a
        // string end.
        const bool closes = inQuotes && c.code == '"' && source_.byteAt(1) != '"';
        // A closing quote is passed without a look at the width, so it does not stay behind when
        // the text has filled the width.
        if (!closes) {
            if (characters == widthOf(item) || (!inQuotes && layout_.stringEnds().contains(c))) {
                break;
            }
            unquoted_ += source_.peekChars(c.size);
            ++characters;
        }
        const bool isDoubled = inQuotes && c.code == '"' && !closes;
        source_.skip(isDoubled ? 2 : c.size);
        if (c.code == '"') inQuotes = !closes;
    }

    if (characters >= longestField()) return Status::BufferOverflow;
    if (column) column->addText(unquoted_);
    return Status::Read;
}

Textscan::Status Textscan::readNegatedSet(const TextscanItem& item, TextscanColumn* column) {
    // A field that starts at a line end is empty, and the line end stays in the source.
    if (layout_.lineEnds().contains(source_.charAt(0))) return takeText({}, 0, column);

    Extent extent = measure(widthOf(item), [&](Utf8Char c) { return !item.set.contains(c); });
    // To %[^\n], the CR of a CR LF belongs to the line end.
    const bool dropsCr = item.text.starts_with('\n') && layout_.hasCrLf() &&
                         source_.peekChars(extent.bytes).ends_with('\r');
    // For "ab" and CR LF the extent is 3 bytes. The text is cut to 2, and the skip after it passes
    // the CR, so the source stops at the LF.
    extent.bytes -= dropsCr;
    const Status status = takeText(extent, 0, column);
    source_.skip(dropsCr);
    return status;
}

Textscan::Status Textscan::readNumber(const TextscanItem& item, TextscanColumn* column) {
    const auto store = [column](const ScannedNumber& real,
                                const ScannedNumber* imaginary = nullptr) {
        if (column) column->addNumber(real, imaginary);
        return Status::Read;
    };
    if (layout_.separators().contains(source_.charAt(0))) return store({options_.emptyValue});

    const NumberSyntax syntax{widthOf(item), item.precision, exponentLetters_};
    const ScannedNumber first = peekNumber(source_, syntax);
    if (first.size == 0) {
        return matchTreatAsEmpty() ? store({options_.emptyValue}) : Status::Mismatch;
    }
    source_.skip(first.size);
    // A first number with a unit is the whole value: 3i is stored as 0 and 3.
    if (isImaginaryUnit(source_.byteAt(0))) {
        source_.skip(1);
        return store({}, &first);
    }

    // After a sign comes an imaginary part, or the number of the next field.
    const int sign = source_.byteAt(0);
    if (sign != '+' && sign != '-') return store(first);
    const ScannedNumber second = peekNumber(source_, syntax);
    // A sign without a number is accepted only if it is itself a separator, as in 5- where the
    // minus is a delimiter. Otherwise 5-x is a mismatch.
    if (second.size == 0) {
        return layout_.separators().contains(source_.charAt(0)) ? store(first) : Status::Mismatch;
    }
    // `second` was only peeked at. In 3-4i it becomes the imaginary part -4; in 3-4 the value is
    // 3, and -4 stays in the source.
    if (!isImaginaryUnit(source_.byteAt(second.size))) return store(first);
    source_.skip(second.size + 1);
    return store(first, &second);
}

bool Textscan::matchTreatAsEmpty() {
    // The order of the list decides: with NA before NAN, the input NAN matches NA and leaves an N.
    for (const std::string& text : options_.treatAsEmpty) {
        if (!source_.startsWith(text)) continue;
        source_.skip(text.size());
        return true;
    }
    return false;
}

}  // namespace Vantrel::FileIO
