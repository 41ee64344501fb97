// How values are laid out in the command window.
#include <algorithm>
#include <functional>

#include "korvex/console.h"
#include "korvex/unicode.h"

#include "io/number_format.h"
#include "io/text_width.h"

using korvex::io::NumberFormat;
using korvex::io::widthOf;

namespace {

std::string separator = "\n";

constexpr std::string_view indent = "   ";

void printLine(std::string line) {
    utLongjmpIfInterruptPending();
    utPuts(line += '\n');
}

/// "2x3 int8"
std::string sizeAndClass(const kaArray* value) {
    std::string text;
    for (const std::size_t size : kaGetDimensions(value)) text += std::to_string(size) + 'x';
    text.back() = ' ';
    return text + (kaIsSparse(value) ? "sparse " : "") + kaGetClassName(value);
}

std::string quoted(const kaArray* text) {
    std::string literal = "'";
    for (const char c : kaArrayToStdString(text)) literal.append(c == '\'' ? 2 : 1, c);
    return literal + '\'';
}

std::string handleText(const kaArray* handle) {
    const std::string text = kaFunctionHandleToString(handle);
    return text.starts_with('@') ? text : '@' + text;
}

/// The text of the element with that index in storage order.
using ElementText = std::function<std::string(std::size_t index)>;

/// Prints the page that begins at `first`, in as many blocks of columns as the window needs.
void printGrid(const kaArray* value, std::size_t first, const ElementText& textOf) {
    const std::size_t rows = kaGetM(value);
    const std::size_t columns = kaGetDimensions(value)[1];
    const auto window = static_cast<std::size_t>(ioGetNumWindowColumns());
    const auto at = [&](std::size_t row, std::size_t column) {
        return textOf(first + column * rows + row);
    };

    HostVector<std::size_t> widths(columns);
    for (std::size_t column = 0; column < columns; ++column) {
        // Numbers come padded to one width, and the first of them speaks for all.
        for (std::size_t row = 0; row < (kaIsCell(value) ? rows : 1); ++row) {
            widths[column] = std::max(widths[column], widthOf(at(row, column)));
        }
    }

    for (std::size_t begin = 0, end = 0; begin < columns; begin = end) {
        std::size_t used = widths[end++];
        while (end < columns && used + widths[end] <= window) used += widths[end++];
        if (end - begin < columns) {
            if (begin > 0) utPuts(separator);
            printLine(end - begin == 1 ? utSprintf(" Column %zu:", end)
                                       : utSprintf(" Columns %zu to %zu:", begin + 1, end));
        }
        for (std::size_t row = 0; row < rows; ++row) {
            std::string line;
            for (std::size_t column = begin; column < end; ++column) {
                const std::string text = at(row, column);
                line += text;
                if (column + 1 < end) line.append(widths[column] - widthOf(text), ' ');
            }
            printLine(std::move(line));
        }
    }
}

/// Calls `printPage` with the first index of each two-dimensional page, under a heading such as
/// "(:,:,2) =" when there are several.
void forEachPage(const kaArray* value, const std::function<void(std::size_t first)>& printPage) {
    const Dimensions dims = kaGetDimensions(value);
    const std::size_t pageSize = dims[0] * dims[1];
    for (std::size_t first = 0; first < kaGetNumberOfElements(value); first += pageSize) {
        if (dims.size() > 2) {
            std::string heading = "(:,:";
            std::size_t page = first / pageSize;
            for (const std::size_t size : dims.subspan(2)) {
                heading += ',' + std::to_string(page % size + 1);
                page /= size;
            }
            printLine((first > 0 ? separator : "") + heading + ") =");
        }
        printPage(first);
    }
}

void printText(const kaArray* text, std::string_view margin) {
    const std::u16string_view chars = kaGetChars(text);
    const std::size_t rows = kaGetM(text);
    forEachPage(text, [&](std::size_t first) {
        std::u16string line(kaGetDimensions(text)[1], u' ');
        for (std::size_t row = 0; row < rows; ++row) {
            for (std::size_t i = 0; i < line.size(); ++i) line[i] = chars[first + i * rows + row];
            printLine(std::string(margin) + utf16_to_lcp(line));
        }
    });
}

void printSparse(const kaArray* sparse) {
    const NumberFormat format(sparse);
    const auto rows = kaGetIr(sparse);
    const auto starts = kaGetJc(sparse);
    const auto place = [](std::size_t row, std::size_t column) {
        return utSprintf("   (%zu,%zu)", row, column);
    };
    const auto width = static_cast<int>(place(kaGetM(sparse), kaGetN(sparse)).size());
    if (rows.empty()) printLine(std::string(indent) + "all zeros");
    for (std::size_t column = 0; column < kaGetN(sparse); ++column) {
        for (std::size_t k = starts[column]; k < starts[column + 1]; ++k) {
            printLine(utSprintf("%-*s", width, place(rows[k] + 1, column + 1).c_str()) +
                      format.column(k));
        }
    }
}

/// What follows "name = " for a value that fits on that line; nothing for any other.
std::optional<std::string> inlineForm(const kaArray* value) {
    if (kaIsCharVector(value) && (!kaIsEmpty(value) || kaGetM(value) == 0)) return quoted(value);
    if (kaIsEmpty(value) || kaIsFunctionHandle(value)) return ioSummarize(value);
    if (!kaIsScalar(value) || !kaIsPlain(value) || kaIsSparse(value)) return std::nullopt;
    const std::string number = NumberFormat(value).text(0);
    return kaIsDouble(value) ? number : number + " (" + kaGetClassName(value) + ')';
}

}  // namespace

std::string& GetNewline() {
    return separator;
}

std::string ioSummarize(const kaArray* valueOrNull) {
    constexpr std::size_t longestText = 60;
    constexpr std::size_t longestRow = 8;
    const kaArray* value = kaOrEmpty(valueOrNull);
    const std::size_t count = kaGetNumberOfElements(value);
    const bool isNothing = kaGetM(value) + kaGetN(value) == 0;

    if (kaIsFunctionHandle(value)) return handleText(value);
    if (kaIsCell(value)) return isNothing ? "{}" : '{' + sizeAndClass(value) + '}';
    if (kaIsChar(value)) {
        const bool isOneLine = kaGetChars(value).find_first_of(u"\n\r") == std::u16string::npos;
        if (isNothing || (kaIsRow(value) && count > 0 && count <= longestText && isOneLine)) {
            return quoted(value);
        }
    } else if (kaIsDouble(value) && isNothing && !kaIsSparse(value)) {
        return "[]";
    } else if (kaIsPlain(value) && !kaIsSparse(value) && kaIsRow(value) && count > 0 &&
               count <= (kaIsComplex(value) ? 1 : longestRow)) {
        const NumberFormat format(value);
        std::string text = format.text(0);
        for (std::size_t i = 1; i < count; ++i) text += ' ' + format.text(i);
        return count == 1 ? text : '[' + text + ']';
    }
    return '[' + sizeAndClass(value) + ']';
}

void ioDisplayVariable(std::string_view name, const kaArray* value) {
    const std::string heading = std::string(name) + " =";
    if (const auto text = inlineForm(value)) {
        printLine(heading + ' ' + *text);
    } else {
        const bool speaksForItself =
            (kaIsDouble(value) && !kaIsSparse(value)) || kaIsStruct(value) || kaIsObject(value);
        printLine(speaksForItself ? heading : heading + " (" + sizeAndClass(value) + ')');
        utPuts(separator);
        kaIsChar(value) ? printText(value, indent) : ioPrintArray(value);
    }
    utPuts(separator);
}

void ioPrintArray(const kaArray* value) {
    switch (kaGetClassID(value)) {
        case ClassId::Cell: return ioPrintCellArray(value);
        case ClassId::Struct: return ioPrintStructure(value);
        case ClassId::Object: return ioPrintObject(value);
        case ClassId::FunctionHandle: return ioPrintMatrixCompact(value);
        case ClassId::Char: return printText(value, "");
        default:
            return kaGetNumberOfDimensions(value) == 2 ? ioPrintMatrix(value)
                                                       : ioPrintNDMatrix(value);
    }
}

void ioPrintMatrix(const kaArray* matrix) {
    if (kaIsEmpty(matrix)) return;
    if (kaIsSparse(matrix)) return printSparse(matrix);
    if (kaIsScalar(matrix)) return ioPrintMatrixCompact(matrix);
    ioPrintNDMatrix(matrix);
}

void ioPrintNDMatrix(const kaArray* value) {
    if (!kaIsPlain(value)) return ioPrintMatrixCompact(value);
    const NumberFormat format(value);
    forEachPage(value, [&](std::size_t first) {
        printGrid(value, first, [&](std::size_t index) { return format.column(index); });
    });
}

void ioPrintCellArray(const kaArray* cell) {
    const auto elements = kaGetCells(cell);
    forEachPage(cell, [&](std::size_t first) {
        printGrid(cell, first, [&](std::size_t index) {
            return std::string(indent) + ioSummarize(elements[index]);
        });
    });
}

void ioPrintStructure(const kaArray* record) {
    const auto& names = kaGetFieldNames(record);
    const std::string margin(indent);
    if (kaIsEmpty(record)) return;
    if (names.empty()) return printLine(margin + sizeAndClass(record) + " with no fields");
    if (!kaIsScalar(record)) {
        printLine(margin + sizeAndClass(record) + " with the fields");
        for (const std::string& name : names) printLine(margin + margin + name);
        return;
    }

    const std::size_t width = widthOf(*std::ranges::max_element(names, {}, widthOf));
    for (std::size_t field = 0; field < names.size(); ++field) {
        printLine(margin + std::string(width - widthOf(names[field]), ' ') + names[field] + ": " +
                  ioSummarize(kaGetFieldByNumber(record, 0, field)));
    }
}

void ioPrintObject(const kaArray* object) {
    kaGetObject(object).display(object);
}

void ioPrintMatrixCompact(const kaArray* value) {
    printLine(ioSummarize(value));
}
