// The row loop, its errors, and the format that is worked out from the data.
#include "fileio/textscan/textscan.h"

namespace Vantrel::FileIO {
namespace {

// Stands in for the next item while `buildFormat` has no format yet, so the layout skips what may
// precede an item that is not a string.
const TextscanItem anyNumber{.kind = TextscanItem::Kind::Number, .resultClass = ClassId::Double};

}  // namespace

Textscan::Textscan(const TextscanOptions& options, TextscanStream& source)
    : options_(options),
      source_(source),
      layout_(options, source),
      exponentLetters_(options.exponentCharacters) {}

// An empty format is worked out from the data, which may also set `rows`. If it is still empty, no
// field was found, and the result is a 1 by 0 cell array. The columns have to exist before
// `readRows`, as `readRow` walks through them.
kaArray* Textscan::read(std::string format, RowCount rows) {
    if (format.empty()) format = buildFormat(rows);
    if (format.empty()) return kaCreateCellMatrix(1, 0);

    auto items = parseFormat(format);
    if (!items) kaErrMsgIdAndTxt("KORVEX:textscan:BadFormatString", "Badly formed format string.");
    items_ = std::move(*items);
    for (const TextscanItem& item : items_) {
        if (!item.skip) columns_.emplace_back(item);
    }
    makePlan();
    readRows(rows);
    return buildResult(columns_, options_);
}

void Textscan::readRows(RowCount rows) {
    layout_.skipHeaderLines();
    // An empty `rows` is unequal to every number, so the loop then has no limit but the end of the
    // data.
    for (std::uint64_t row = 0; row != rows && !source_.atEnd(); ++row) {
        utLongjmpIfInterruptPending();
        const std::uint64_t start = source_.progress();
        if (!readRow(row)) return;
        if (source_.progress() == start) {
            // Such a row would come again for ever, and its empty fields are not in the data.
            for (TextscanColumn& column : columns_) column.dropLast();
            return;
        }
    }
}

// Returns false when the data ends before the last item or a field fails. Nothing here takes back
// the fields already read, so the columns of earlier items can then be longer than those of later
// ones.
bool Textscan::readRow(std::uint64_t row) {
    layout_.skipToRow(items_[0]);
    auto column = columns_.begin();
    // The items stay as they are while rows are read.
    const std::size_t items = items_.size();
    for (std::size_t position = 0; position < items; ++position) {
        if (source_.atEnd()) return false;
        const TextscanItem& item = items_[position];
        TextscanColumn* const output = item.skip ? nullptr : &*column++;
        // The quick way may decline a field, which `readField` then reads in full; only the latter
        // reports a status.
        if (plan_[position] == Plain::No || !readPlainField(plan_[position], output)) {
            const Status status = readField(item, output);
            if (status != Status::Read) {
                handleError(status, row, position);
                return false;
            }
        }
        // What may be skipped depends on the item that follows, and after the last one that is the
        // first item of the next row.
        layout_.skipToField(items_[position + 1 == items ? 0 : position + 1]);
    }
    return true;
}

/// Fields without width or precision, of numbers or of strings, can be read by `readPlainField`.
void Textscan::makePlan() {
    using enum TextscanItem::Kind;
    plan_.clear();
    for (const TextscanItem& item : items_) {
        const bool unlimited = item.width == TextscanItem::noLimit;
        if (unlimited && item.kind == Number && item.precision == TextscanItem::noLimit) {
            plan_.push_back(Plain::Number);
        } else if (unlimited && item.kind == String) {
            plan_.push_back(Plain::String);
        } else {
            plan_.push_back(Plain::No);
        }
    }

    // What may follow a number without being read with it, and what a string's bytes stop at.
    stringStops_.fill(true);
    // Only ASCII is entered here. In `stringStops_` the bytes from 0x80 on stay true, since they
    // are parts of longer characters that can only be judged whole.
    for (char32_t byte = 0; byte < 0x80; ++byte) {
        // If e were an end, the quick way would read 12 from 12e5; if + were one, it would read 3
        // from 3+4i.
        numberEnds_[byte] = !(byte >= '0' && byte <= '9') && byte != '.' && byte != '+' &&
                            byte != '-' && byte != 'i' && byte != 'j' &&
                            !exponentLetters_.contains(byte);
        stringStops_[byte] = layout_.stringEnds().contains(byte);
    }
}

// A buffer overflow is raised whatever the options say. Other failures are silent with
// `returnOnError`, and `read` then returns what it has. Row and position count from 0 here but
// from 1 in the messages.
void Textscan::handleError(Status status, std::uint64_t row, std::size_t position) {
    const char* kind = items_[position].description;
    if (status == Status::BufferOverflow) {
        kaErrMsgIdAndTxt("KORVEX:textscan:BufferOverflow",
                         "Buffer overflow (bufsize = %zu) while reading %s from\n"
                         "file (row %zu, field %zu). Use 'bufsize' option. See HELP TEXTSCAN.",
                         options_.bufferSize, kind, row + 1, position + 1);
    }
    if (options_.returnOnError) return;

    constexpr std::size_t longestExcerpt = 100;
    const CharSet& lineEnds = layout_.lineEnds();
    const std::size_t size =
        measure(longestExcerpt, [&](Utf8Char c) { return !lineEnds.contains(c); }).bytes;
    const bool endsLine = lineEnds.contains(source_.charAt(size));
    // A copy, because `%s` needs a terminating null, which a view into the buffer does not
    // promise.
    const std::string excerpt(source_.peekChars(size));
    source_.skip(size);
    kaErrMsgIdAndTxt("KORVEX:textscan:handleErrorAndShowInfo",
                     "Mismatch between file and format string.\n"
                     "Trouble reading %s from file (row %zu, field %zu) ==> %s%s",
                     kind, row + 1, position + 1, excerpt.c_str(), endsLine ? "\\n" : "");
}

// Goes through the data once to count and then rewinds, so the header lines are skipped here and
// again in `readRows`. With one header column and lines of 3 and 2 fields, the format is %*s%n%n.
std::string Textscan::buildFormat(RowCount& rows) {
    constexpr std::size_t mostFields = 100000;
    source_.mark();
    layout_.skipHeaderLines();
    std::size_t fields = 0;
    std::uint64_t lines = 0;
    // Even when no row is wanted, the first says how many columns the result has.
    while ((!rows || lines < std::max<std::uint64_t>(*rows, 1)) && !source_.atEnd()) {
        utLongjmpIfInterruptPending();
        const std::uint64_t start = source_.progress();
        layout_.skipToRow(anyNumber);
        fields = std::max(fields, std::min(countFields(), mostFields));
        if (source_.progress() == start) break;
        ++lines;
    }
    source_.rewind();
    // Without a limit from the caller, the lines counted become the limit for `readRows`.
    if (!rows) rows = lines;

    if (fields < options_.headerColumns) {
        kaErrMsgIdAndTxt("KORVEX:textscan:BuildFormatString",
                         "Number of HeaderColumns is greater than number of columns in file.");
    }
    std::string format;
    for (std::size_t i = 0; i < fields; ++i) format += i < options_.headerColumns ? "%*s" : "%n";
    return format;
}

/// Passes over the fields of one line.
std::size_t Textscan::countFields() {
    std::size_t fields = 0;
    // A comment ends a number, but not the text of a header column.
    const auto endsField = [&](Utf8Char c) {
        return !c || layout_.stringEnds().contains(c) || layout_.lineEnds().contains(c) ||
               (fields >= options_.headerColumns && layout_.atComment());
    };
    while (!source_.atEnd()) {
        // Progress includes the delimiter: with a comma as delimiter, the empty field in 1,,3
        // passes no text but still counts, which makes three. A turn that passes nothing at all is
        // no field and ends the line.
        const std::uint64_t start = source_.progress();
        for (Utf8Char c; !endsField(c = source_.charAt(0));) source_.skip(c.size);
        const bool newLine = layout_.skipToField(anyNumber);
        if (source_.progress() == start) break;
        ++fields;
        if (newLine) break;
    }
    return fields;
}

}  // namespace Vantrel::FileIO
