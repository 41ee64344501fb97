/*
 * Appends text to one block of UTF-16 units and shows it as a view.
 */
#include "fileio/print/output_string_stream.h"

namespace Vantrel::FileIO {

std::size_t outputStringStream::write(std::size_t count, const void* buffer, std::size_t elemSize) {
    // Elements of any size become units: 3 of 4 bytes are 6.
    appendChars({static_cast<const char16_t*>(buffer), count * elemSize / sizeof(char16_t)});
    return count;
}

bool outputStringStream::writeAscii(std::string_view text) {
    appendAscii(text);
    return true;
}

std::u16string_view outputStringStream::text() const {
    const auto units = text_.elements<char16_t>();
    return {units.data(), units.size()};
}

}  // namespace Vantrel::FileIO
