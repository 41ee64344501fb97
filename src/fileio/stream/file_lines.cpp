// The lines of a file.

#include <algorithm>

#include "korvex/ascii_blocks.h"

#include "fileio/stream/file_stream.h"

namespace Vantrel::FileIO {
namespace {

constexpr std::size_t charsBetweenInterruptPolls = 1 << 16;

bool isLineEnd(char16_t c) {
    return c == u'\n' || c == u'\r';
}

/// Whether the two are one terminator, and not the ends of two lines.
bool formPair(char16_t first, char16_t second) {
    return isLineEnd(second) && second != first;
}

}  // namespace

fileStream::Line fileStream::readLine(std::size_t maxChars) {
    Line line = takePlainLine(maxChars);
    if (!line.text) line = decodeLine(maxChars);
    // A line that has its terminator is not empty.
    if (line.terminatorLength != 0 || !kaIsEmpty(line.text)) peek();
    return line;
}

/// The usual line lies in the window and needs no decoding, so it goes straight into its array.
fileStream::Line fileStream::takePlainLine(std::size_t maxChars) {
    if (maxChars == 0) return {nullptr, 0};
    const std::string_view bytes = peek().substr(0, maxChars);
    const auto stop = bytes.begin() + plainPrefixLength(bytes, true);
    if (bytes.end() - stop < 2 || !isPlain(stop[0]) || !isPlain(stop[1])) return {nullptr, 0};

    const std::size_t terminatorLength = formPair(stop[0], stop[1]) ? 2 : 1;
    const std::string_view line(bytes.begin(), stop + terminatorLength);
    const auto [text, units] = kaCreateUninitCharRow(line.size());
    widenAscii(line, units);
    consume(line.size());
    return {text, terminatorLength};
}

fileStream::Line fileStream::decodeLine(std::size_t maxChars) {
    OutputBuffer chars(ClassId::Char);
    std::size_t terminatorLength = 0;
    while (chars.count() < maxChars && terminatorLength == 0) {
        const auto next = readChar();
        if (!next) break;
        chars.append(next->unit);
        if (isLineEnd(next->unit)) terminatorLength = 1;
        if (chars.count() % charsBetweenInterruptPolls == 0) utLongjmpIfInterruptPending();
    }
    if (terminatorLength == 1 && chars.count() < maxChars) {
        const char16_t first = chars.elements<char16_t>().back();
        if (const auto second = readCharIf([first](char16_t c) { return formPair(first, c); })) {
            chars.append(*second);
            terminatorLength = 2;
        }
    }
    return {chars.makeRowArray(), terminatorLength};
}

}  // namespace Vantrel::FileIO
