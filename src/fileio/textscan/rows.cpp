// The row loop, its errors, and the format that is worked out from the data.
#include "fileio/textscan/textscan.h"

namespace Vantrel::FileIO {
namespace {

const TextscanItem anyNumber{.kind = TextscanItem::Kind::Number, .resultClass = ClassId::Double};

}  // namespace

Textscan::Textscan(const TextscanOptions& options, TextscanStream& source)
    : options_(options),
      source_(source),
      layout_(options, source),
      exponentLetters_(options.exponentCharacters) {}

kaArray* Textscan::read(std::string format, RowCount rows) {
    if (format.empty()) format = buildFormat(rows);
    if (format.empty()) return kaCreateCellMatrix(1, 0);

    auto items = parseFormat(format);
    if (!items) kaErrMsgIdAndTxt("KORVEX:textscan:BadFormatString", "Badly formed format string.");
    items_ = std::move(*items);
    for (const TextscanItem& item : items_) {
        if (!item.skip) columns_.emplace_back(item);
    }
    readRows(rows);
    return buildResult(columns_, options_);
}

void Textscan::readRows(RowCount rows) {
    layout_.skipHeaderLines();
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

bool Textscan::readRow(std::uint64_t row) {
    layout_.skipToRow(items_[0]);
    auto column = columns_.begin();
    for (auto item = items_.begin(); item != items_.end();) {
        if (source_.atEnd()) return false;
        const Status status = readField(*item, item->skip ? nullptr : &*column++);
        if (status != Status::Read) {
            handleError(status, row, static_cast<std::size_t>(item - items_.begin()));
            return false;
        }
        layout_.skipToField(++item == items_.end() ? items_[0] : *item);
    }
    return true;
}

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
    const std::string excerpt(source_.peekChars(size));
    source_.skip(size);
    kaErrMsgIdAndTxt("KORVEX:textscan:handleErrorAndShowInfo",
                     "Mismatch between file and format string.\n"
                     "Trouble reading %s from file (row %zu, field %zu) ==> %s%s",
                     kind, row + 1, position + 1, excerpt.c_str(), endsLine ? "\\n" : "");
}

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
