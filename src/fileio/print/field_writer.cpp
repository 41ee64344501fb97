#include "fileio/print/field_writer.h"

#include <algorithm>
#include <array>

namespace Vantrel::FileIO {

inline void FieldWriter::write(std::string_view ascii) {
    if (ascii.empty()) return;
    output_.writeAscii(ascii);
}

void FieldWriter::writeBlocks(char fill, std::size_t count) {
    std::array<char, 256> block;
    block.fill(fill);
    while (count > 0) {
        const std::size_t length = std::min(count, block.size());
        write({block.data(), length});
        count -= length;
        utLongjmpIfInterruptPending();
    }
}

void FieldWriter::writeText(std::u16string_view text, char fill) {
    const std::size_t room = roomBeside(text.size());
    if (!left_) writeFill(fill, room);
    output_.writeChars(text);
    if (left_) writeFill(fill, room);
}

void FieldWriter::writeNumber(const NumberText& text, bool zeroFill) {
    // Most numbers are a sign and digits that fill their field.
    if (text.prefix.size() <= 1 && text.size() == text.prefix.size() + text.scaled.size() &&
        width_ <= text.size()) {
        if (char16_t* room = output_.textRoom(text.size())) {
            if (!text.prefix.empty()) *room++ = text.prefix.front();
            return text.scaled.write(room);
        }
    }

    const std::size_t room = roomBeside(text.size());
    const std::size_t zeros = zeroFill && !left_ ? room : 0;
    if (!left_) writeFill(' ', room - zeros);
    write(text.prefix);
    writeFill('0', zeros + text.leadingZeros);
    write(text.digits);
    if (text.scaled.size() > 0) output_.writeDecimal(text.scaled);
    write(text.point);
    writeFill('0', text.trailingZeros);
    write(text.exponent);
    if (left_) writeFill(' ', room);
}

}  // namespace Vantrel::FileIO
