/*
 * Prints records as a text table in two passes: first all cells are made, heading included, so
 * that the column widths can be measured, and then the rows are padded and printed. The columns
 * array governs headings, blanks and alignment, and the cells of a Row must follow its order.
 * Records from nested functions are set apart by lines that name the function.
 */
#include "workspace/whos_table.h"

#include <algorithm>
#include <array>

#include "korvex/services.h"

namespace {

struct Column {
    const char* heading;
    std::size_t leadingBlanks;
    bool alignLeft;
};

/// "Size" is two columns, so that all sizes line up on their first "x".
constexpr std::array<Column, 6> columns{{
    {"Name", 2, true},
    {"S", 6, false},
    {"ize", 0, true},
    {"Bytes", 12, false},
    {"Class", 2, true},
    {"Attributes", 4, true},
}};

using Row = std::array<std::string, columns.size()>;
using Widths = std::array<std::size_t, columns.size()>;

Row headingRow() {
    Row row;
    std::ranges::transform(columns, row.begin(),
                           [](const Column& c) { return svXlate(c.heading); });
    return row;
}

Row makeRow(const WhosVar& record) {
    // The two parts go into adjoining columns, the first aligned right and the second left with no
    // blanks between, so they read as one text.
    const auto [first, rest] = record.sizeText();
    const std::string bytes = record.bytes ? std::to_string(*record.bytes) : "";
    return {record.name, first, rest, bytes, record.className, record.attributesText()};
}

Widths widthsOf(std::span<const Row> rows) {
    Widths widths{};
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    return widths;
}

std::string formatRow(const Row& row, const Widths& widths) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
        // The widths must come from widthsOf over rows that include this one; with a smaller width
        // the unsigned subtraction would wrap.
        const std::string padding(widths[i] - row[i].size(), ' ');
        line.append(columns[i].leadingBlanks, ' ');
        line += columns[i].alignLeft ? row[i] + padding : padding + row[i];
    }
    return line;
}

/// The line above the variables of one function: at least `width` long, without its end.
std::string makeNestingLine(const std::string& function, std::size_t width) {
    // With the function "f" the text has 13 characters, so a width of 20 adds 7 dashes.
    std::string line = "  ---- " + function + " ----";
    line.resize(std::max(line.size(), width), '-');
    return line;
}

}  // namespace

void printWhosTable(std::span<const WhosVar> records) {
    std::vector<Row> rows{headingRow()};
    for (const WhosVar& record : records) rows.push_back(makeRow(record));
    const Widths widths = widthsOf(rows);
    const std::string heading = formatRow(rows[0], widths);
    utPuts(heading + "\n\n");

    // The first record has the highest level, so if its level is 1, no record is nested and no
    // group lines are needed.
    const bool grouped = records.front().level > 1;
    std::size_t lineWidth = heading.size();
    for (const WhosVar& record : records) {
        // The result is never shorter than the width passed in, so lineWidth ends as the longest
        // of the heading and all nesting lines.
        lineWidth = makeNestingLine(record.nestingFunction, lineWidth).size();
    }

    for (std::size_t i = 0; i < records.size(); ++i) {
        if (grouped && (i == 0 || records[i].level != records[i - 1].level)) {
            if (i > 0) utPuts("\n");
            utPuts(makeNestingLine(records[i].nestingFunction, lineWidth) + '\n');
        }
        // rows[0] is the heading, which shifts the records by one.
        utPuts(formatRow(rows[i + 1], widths) + '\n');
    }
    utPuts("\n");
}
