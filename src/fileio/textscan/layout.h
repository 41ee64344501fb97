// How the data is divided: what stands between fields, and between rows.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "fileio/textscan/char_set.h"
#include "fileio/textscan/format.h"
#include "fileio/textscan/options.h"
#include "fileio/textscan/source.h"

namespace Vantrel::FileIO {

/// Reconciles delimiter, white space and end of line, and moves the source over everything that is
/// not a field. Each skip takes the item that is to be read next.
class TextLayout {
public:
    /// Looks at the data for its end of line, unless the options give one.
    TextLayout(const TextscanOptions& options, TextscanStream& source);

    void skipHeaderLines();
    void skipToRow(const TextscanItem& next);
    /// Returns whether it passed a delimiter that also ends a line.
    bool skipToField(const TextscanItem& next) {
        if (skipPlainDelimiter()) return false;
        return skipToFieldSlowly(next);
    }

    bool atComment() const;

    /// The characters that end a line, and whether they come as the pair CR LF.
    const CharSet& lineEnds() const { return lineEnds_; }
    bool hasCrLf() const { return hasCrLf_; }
    /// Where a field would begin, these mean that it is empty.
    const CharSet& separators() const { return separators_; }
    /// These end a %s field.
    const CharSet& stringEnds() const { return stringEnds_; }

private:
    enum class Place { InLine, LineStart, RowStart };

    /// What `skipPlainDelimiter` does at the byte in front of it.
    enum class PlainStep : std::uint8_t { General, Field, Delimiter };

    void reconcile(const std::string& endOfLine);
    void makePlainSteps();
    bool skipPlainDelimiter();
    bool skipToFieldSlowly(const TextscanItem& next);
    bool skipPlainLineEnd(const TextscanItem& next);
    void skipFiller(const TextscanItem& next, Place place);
    void skipSomeFiller(const TextscanItem& next, Place place);
    void skipComment(Place place);
    void skipToLineEnd();
    void skipLineEnd();
    bool consumeDelimiters();

    const TextscanOptions& options_;
    TextscanStream& source_;

    CharSet lineEnds_;
    CharSet delimiters_;
    CharSet whiteSpace_;
    CharSet separators_;
    CharSet stringEnds_;
    /// What is passed over before a string, and before any other item.
    CharSet stringFiller_;
    CharSet filler_;
    /// What is passed over as well at the start of a row: the ends of empty lines, then
    /// indentation.
    CharSet rowFiller_;
    CharSet indentation_;
    /// Any other character begins no filler and no comment, which is the common case; at the
    /// start of a row, neither does one that is not in `rowFillerStarts_`.
    CharSet fillerStarts_;
    CharSet rowFillerStarts_;
    bool hasCrLf_ = false;
    /// The checks of `skipPlainDelimiter` for each byte: at the first, and at the one after a
    /// lone delimiter.
    std::array<PlainStep, 256> plainSteps_{};
    std::array<bool, 256> plainAfterDelimiter_{};
};

/// What the steps of `skipToField` come to where the bytes in memory show ASCII that begins no
/// filler, at most one delimiter that is no line end, and no filler after it. False where they
/// don't, and nothing was skipped.
inline bool TextLayout::skipPlainDelimiter() {
    const std::string_view bytes = source_.buffered();
    if (bytes.size() < 2) return false;
    const PlainStep step = plainSteps_[static_cast<unsigned char>(bytes[0])];
    if (step != PlainStep::Delimiter) return step == PlainStep::Field;
    if (!plainAfterDelimiter_[static_cast<unsigned char>(bytes[1])]) return false;
    source_.skip(1);
    return true;
}

}  // namespace Vantrel::FileIO
