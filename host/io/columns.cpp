// Names in columns.

#include <algorithm>

#include "korvex/io.h"
#include "korvex/ut.h"

#include "io/text_width.h"

using korvex::io::widthOf;

void ioColumnPrint(std::span<const std::string> names, std::size_t width, std::size_t columns) {
    columns = std::max<std::size_t>(columns, 1);
    const std::size_t rows = (names.size() + columns - 1) / columns;
    for (std::size_t row = 0; row < rows; ++row) {
        std::string line = "\n";
        for (std::size_t i = row; i < names.size(); i += rows) {
            line.append(names[i]).append(width - std::min(width, widthOf(names[i])), ' ');
        }
        utPuts(line);
    }
}
