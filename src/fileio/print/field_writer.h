// Puts text and numbers into the field of a conversion.
#pragma once

#include <cstddef>
#include <string_view>

#include "fileio/print/argument_source.h"
#include "fileio/print/number_text.h"
#include "fileio/print/print_output.h"

namespace Vantrel::FileIO {

class FieldWriter {
public:
    explicit FieldWriter(PrintOutput& output, std::size_t width = 0, bool left = false)
        : output_(output), width_(width), left_(left) {}

    /// Fills the rest of the field with `fill`, on whichever side.
    void writeText(std::u16string_view text, char fill = ' ');
    /// With `zeroFill`, zeros after the prefix fill a field that is aligned to the right.
    void writeNumber(const NumberText& text, bool zeroFill = false);

private:
    std::size_t roomBeside(std::size_t length) const {
        return width_ > length ? width_ - length : 0;
    }
    void write(std::string_view ascii);
    void writeFill(char fill, std::size_t count) {
        if (count > 0) writeBlocks(fill, count);
    }
    void writeBlocks(char fill, std::size_t count);

    PrintOutput& output_;
    std::size_t width_;
    bool left_;
};

}  // namespace Vantrel::FileIO
