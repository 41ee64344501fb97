#include "fileio/textscan/layout.h"

namespace Vantrel::FileIO {
namespace {

/// The data is looked at in blocks, and the first that holds a line end decides: a CR LF in it
/// wins over a CR, and a CR over an LF. So a lone LF inside a quoted field, or one left where the
/// previous call stopped, does not outweigh the line ends that follow it.
std::string determineEndOfLine(TextscanStream& source) {
    constexpr std::size_t blockSize = 4094;
    std::string endOfLine = "\n";
    source.mark();
    while (!source.atEnd()) {
        const std::string_view block = source.peekAvailable(blockSize);
        if (block.find("\r\n") != block.npos) {
            endOfLine = "\r\n";
            break;
        }
        if (const std::size_t cr = block.find('\r'); cr != block.npos) {
            // A CR that ends the block may begin a pair that the next block ends.
            const bool pairs = cr + 1 == block.size() && source.byteAt(block.size()) == '\n';
            endOfLine = pairs ? "\r\n" : "\r";
            break;
        }
        if (block.find('\n') != block.npos) break;
        source.skip(block.size());
    }
    source.rewind();
    return endOfLine;
}

}  // namespace

TextLayout::TextLayout(const TextscanOptions& options, TextscanStream& source)
    : options_(options), source_(source) {
    reconcile(options.endOfLine ? *options.endOfLine : determineEndOfLine(source));
}

void TextLayout::reconcile(const std::string& endOfLine) {
    lineEnds_ = CharSet(endOfLine);
    hasCrLf_ = endOfLine == "\r\n";

    // A line feed among the delimiters stands for the line end, whichever kind the data has.
    const bool delimiterIsLineEnd = options_.delimiter == "\n";
    delimiters_ = CharSet(delimiterIsLineEnd && endOfLine == "\r" ? endOfLine : options_.delimiter);
    if (hasCrLf_ && delimiters_.contains(U'\n')) delimiters_ = delimiters_ + lineEnds_;

    const CharSet blanks(defaultWhiteSpace);
    whiteSpace_ = options_.whiteSpace ? CharSet(*options_.whiteSpace) : blanks;
    if (options_.whiteSpace && whiteSpace_.intersects(delimiters_)) {
        kaWarningMsgIdAndTxt("KORVEX:textscan:DelimiterSpaceConflict",
                             "Characters can not be used in both whitespace and delimiter lists.\n"
                             "Removing delimiter chars from whitespace list.\n");
        whiteSpace_ = whiteSpace_ - delimiters_;
    }

    filler_ = whiteSpace_ - delimiters_;
    if (options_.whiteSpace && !options_.delimiter.starts_with(' ')) {
        filler_ = filler_ + CharSet(" ");
    }
    if (!whiteSpace_.empty()) stringFiller_ = filler_;
    if (!delimiterIsLineEnd) rowFiller_ = lineEnds_ - delimiters_;
    if (!delimiters_.empty() && !whiteSpace_.empty()) indentation_ = blanks - delimiters_;

    const std::string_view comment = options_.commentStart;
    fillerStarts_ = filler_ + CharSet(comment.substr(0, firstCharOf(comment).size));
    rowFillerStarts_ = fillerStarts_ + rowFiller_;

    separators_ = delimiters_ + lineEnds_;
    if (!delimiters_.empty()) {
        stringEnds_ = separators_;
    } else if (!whiteSpace_.empty()) {
        stringEnds_ = whiteSpace_ + lineEnds_;
    }
    makePlainSteps();
}

/// Without delimiters, and beyond ASCII, every step is the general one. So is any at a byte that
/// begins filler, or at a delimiter that also ends a line.
void TextLayout::makePlainSteps() {
    plainSteps_.fill(PlainStep::General);
    plainAfterDelimiter_.fill(false);
    if (delimiters_.empty()) return;
    for (char32_t byte = 0; byte < 0x80; ++byte) {
        if (fillerStarts_.contains(byte)) continue;
        const bool isDelimiter = delimiters_.contains(byte);
        if (!isDelimiter) {
            plainSteps_[byte] = PlainStep::Field;
        } else if (!lineEnds_.contains(byte)) {
            plainSteps_[byte] = PlainStep::Delimiter;
        }
        plainAfterDelimiter_[byte] = !(isDelimiter && options_.multipleDelimitersAsOne);
    }
}

void TextLayout::skipHeaderLines() {
    for (std::size_t line = 0; line < options_.headerLines && !source_.atEnd(); ++line) {
        skipToLineEnd();
        skipLineEnd();
    }
}

void TextLayout::skipToRow(const TextscanItem& next) {
    if (!skipPlainLineEnd(next)) skipFiller(next, Place::RowStart);
    while (indentation_.contains(source_.charAt(0))) source_.skip(1);
    if (options_.multipleDelimitersAsOne) consumeDelimiters();
}

bool TextLayout::skipToFieldSlowly(const TextscanItem& next) {
    if (delimiters_.empty()) {
        if (next.kind == TextscanItem::Kind::Literal || !whiteSpace_.empty()) {
            skipFiller(next, Place::InLine);
        }
        return false;
    }
    skipFiller(next, Place::InLine);
    const bool newLine = consumeDelimiters();
    skipFiller(next, newLine ? Place::LineStart : Place::InLine);
    return newLine;
}

/// What `skipFiller` comes to at the start of a row where the bytes in memory show one ASCII line
/// end that begins no filler, and then ASCII that begins none. False where they don't, and
/// nothing was skipped.
inline bool TextLayout::skipPlainLineEnd(const TextscanItem& next) {
    const std::string_view bytes = source_.buffered();
    if (bytes.size() < 2 || next.kind == TextscanItem::Kind::Literal) return false;
    const auto first = static_cast<unsigned char>(bytes[0]);
    const auto second = static_cast<unsigned char>(bytes[1]);
    if (first >= 0x80 || !rowFiller_.contains(first) || fillerStarts_.contains(first) ||
        second >= 0x80 || rowFillerStarts_.contains(second)) {
        return false;
    }
    source_.skip(1);
    return true;
}

inline void TextLayout::skipFiller(const TextscanItem& next, Place place) {
    const CharSet& starts = place == Place::RowStart ? rowFillerStarts_ : fillerStarts_;
    if (starts.contains(source_.charAt(0))) skipSomeFiller(next, place);
}

void TextLayout::skipSomeFiller(const TextscanItem& next, Place place) {
    const CharSet& filler = next.isString() ? stringFiller_ : filler_;
    while (next.kind != TextscanItem::Kind::Literal || !source_.startsWith(next.text)) {
        if (atComment()) {
            skipComment(place);
            continue;
        }
        const Utf8Char c = source_.charAt(0);
        if (!filler.contains(c) && !(place == Place::RowStart && rowFiller_.contains(c))) return;
        source_.skip(c.size);
    }
}

bool TextLayout::atComment() const {
    return !options_.commentStart.empty() && source_.startsWith(options_.commentStart);
}

void TextLayout::skipComment(Place place) {
    source_.skip(options_.commentStart.size());

    if (options_.commentEnd.empty()) {
        skipToLineEnd();
        // After a field, the line end is still needed to end the row.
        if (place != Place::InLine) skipLineEnd();
        return;
    }
    for (; !source_.startsWith(options_.commentEnd); source_.skip(1)) {
        if (!source_.atEnd()) continue;
        kaWarningMsgIdAndTxt("KORVEX:textscan:SkipComments",
                             "Unterminated comment found.  Remainder of file ignored.");
        return;
    }
    source_.skip(options_.commentEnd.size());
}

void TextLayout::skipToLineEnd() {
    for (Utf8Char c = source_.charAt(0); c && !lineEnds_.contains(c); c = source_.charAt(0)) {
        source_.skip(c.size);
    }
}

void TextLayout::skipLineEnd() {
    source_.skip(hasCrLf_ && source_.startsWith("\r\n") ? 2 : source_.charAt(0).size);
}

/// Passes one delimiter, or a run of them; returns whether the last was a line end.
inline bool TextLayout::consumeDelimiters() {
    bool newLine = false;
    for (Utf8Char c = source_.charAt(0); delimiters_.contains(c); c = source_.charAt(0)) {
        newLine = lineEnds_.contains(c);
        newLine ? skipLineEnd() : source_.skip(c.size);
        if (!options_.multipleDelimitersAsOne) break;
    }
    return newLine;
}

}  // namespace Vantrel::FileIO
