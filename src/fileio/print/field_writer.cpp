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
    const std::size_t room = roomBeside(text.size());
    const std::size_t zeros = zeroFill && !left_ ? room : 0;
    if (output_.writesInPlace() && text.size() + room <= longestFieldInPlace) {
        return writeInPlace(text, room, zeros);
    }

    if (!left_) writeFill(' ', room - zeros);
    write(text.prefix);
    writeFill('0', zeros + text.leadingZeros);
    write(text.digits);
    write(text.point);
    writeFill('0', text.trailingZeros);
    write(text.exponent);
    if (left_) writeFill(' ', room);
}

/// The same units as the parts would be, with one request for room.
void FieldWriter::writeInPlace(const NumberText& text, std::size_t room, std::size_t zeros) {
    output_.writeUnits(text.size() + room, [&](char16_t* next) {
        const auto fill = [&next](char16_t unit, std::size_t count) {
            next = std::fill_n(next, count, unit);
        };
        const auto put = [&next](std::string_view part) {
            next = std::copy(part.begin(), part.end(), next);
        };
        if (!left_) fill(u' ', room - zeros);
        put(text.prefix);
        fill(u'0', zeros + text.leadingZeros);
        put(text.digits);
        put(text.point);
        fill(u'0', text.trailingZeros);
        put(text.exponent);
        if (left_) fill(u' ', room);
    });
}

}  // namespace Vantrel::FileIO
