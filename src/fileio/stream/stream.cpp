#include "fileio/stream/stream.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>

#include "fileio/stream/output_buffer.h"
#include "frame/handler.h"

namespace Vantrel::FileIO {

std::size_t stream::read(std::size_t count, void* buffer, std::size_t elemSize) {
    const std::size_t wanted = count * elemSize;
    for (std::size_t got = 0; got < wanted;) {
        const std::string_view bytes = peek().substr(0, wanted - got);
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

std::optional<std::int64_t> stream::scanSigned(const ScanItem&, int) {
    return std::nullopt;
}

std::optional<std::uint64_t> stream::scanUnsigned(const ScanItem&, int) {
    return std::nullopt;
}

std::size_t stream::write(std::size_t, const void*, std::size_t) {
    return 0;
}

bool stream::printf(const char* cFormat, ...) {
    va_list arguments;
    va_list argumentsAgain;
    va_start(arguments, cFormat);
    va_copy(argumentsAgain, arguments);
    const ScopeExit endArguments([&] {
        va_end(arguments);
        va_end(argumentsAgain);
    });

    std::array<char, 512> usual;
    const int result = std::vsnprintf(usual.data(), usual.size(), cFormat, arguments);
    if (result < 0) {
        error_ = orElse(statusOfErrno(), IoStatus::Unknown);
        return false;
    }
    const auto length = static_cast<std::size_t>(result);
    if (length < usual.size()) return writeAscii({usual.data(), length});

    HostVector<char> large(length + 1);
    std::vsnprintf(large.data(), large.size(), cFormat, argumentsAgain);
    return writeAscii({large.data(), length});
}

void stream::underflow(std::size_t) {
    endSeen_ = true;
}

}  // namespace Vantrel::FileIO
