/*
 * Supplies what streams inherit unless they override it. Reading copies out of the window that
 * `peek` offers, and `readBytesToBuffer` and `scanFloats` go through the virtual `read` and
 * `scanFloat`, so they follow an override of those.
 */
#include "fileio/stream/stream.h"

#include <algorithm>

#include "fileio/stream/output_buffer.h"

namespace Vantrel::FileIO {

std::size_t stream::read(std::size_t count, void* buffer, std::size_t elemSize) {
    const std::size_t wanted = count * elemSize;
    for (std::size_t got = 0; got < wanted;) {
        const std::string_view bytes = peek().substr(0, wanted - got);
        // The bytes of an incomplete last element are already consumed and copied by now: 10 bytes
        // read as elements of 4 return 2.
        if (bytes.empty()) return got / elemSize;
        std::ranges::copy(bytes, static_cast<char*>(buffer) + got);
        consume(bytes.size());
        got += bytes.size();
        // Taking the last byte is not yet looking past it, whatever an earlier reader saw.
        endSeen_ = false;
    }
    return count;
}

std::size_t stream::readBytesToBuffer(std::size_t count, OutputBuffer& out) {
    return out.fill(count, [&](void* room, std::size_t elements) {
        return read(elements, room, out.elementBytes());
    });
}

std::optional<double> stream::scanFloat(const ScanItem&) {
    return std::nullopt;
}

std::size_t stream::scanFloats(const ScanItem& item, OutputBuffer& out, std::size_t most) {
    std::size_t done = 0;
    for (; done < most; ++done) {
        const auto value = scanFloat(item);
        if (!value) break;
        out.append(*value);
    }
    return done;
}

std::optional<std::int64_t> stream::scanSigned(const ScanItem&, int) {
    return std::nullopt;
}

std::optional<std::uint64_t> stream::scanUnsigned(const ScanItem&, int) {
    return std::nullopt;
}

std::size_t stream::write(std::size_t, const void*, std::size_t) {
    return 0;
}

void stream::underflow(std::size_t) {
    // The window stays as it is, so `peek` returns what is left even if that is too short, and
    // `atEof` holds only once it is consumed.
    endSeen_ = true;
}

}  // namespace Vantrel::FileIO
