/*
 * Gives the command window the interface of a file stream, with no descriptor behind it. The base
 * class raises one common error from its transfers; the output classes replace `writeBytes` with
 * printing, which the standard error stream reuses under a redirecting scope.
 */
#include "fileio/stream/screen_streams.h"

namespace Vantrel::FileIO {
namespace {

constexpr int noDescriptor = -1;

[[noreturn]] void raiseNotImplemented() {
    kaSimpleErrMsgIdAndTxt("KORVEX:notimplemented_ka",
                           "Operation is not implemented for requested file identifier.");
}

}  // namespace

screenStreamBase::screenStreamBase(const FilePermission& permission)
    : fileStream(noDescriptor, openConverter({}), permission) {}

std::size_t screenStreamBase::read(std::size_t, void*, std::size_t) {
    raiseNotImplemented();
}

std::optional<std::int64_t> screenStreamBase::size() {
    raiseNotImplemented();
}

bool screenStreamBase::flush() {
    raiseNotImplemented();
}

void screenStreamBase::underflow(std::size_t) {
    raiseNotImplemented();
}

std::size_t screenStreamBase::writeBytes(std::string_view) {
    raiseNotImplemented();
}

std::size_t outputScreenStream::writeBytes(std::string_view bytes) {
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        // A failure reports the bytes before this piece, skipped NULs included.
        if (!utPuts(bytes.substr(start, end - start))) return start;
        // Steps over the NUL, so "ab", NUL, "cd" prints as two pieces and counts as 5 bytes.
        start = end + 1;
    }
    return bytes.size();
}

std::size_t stdErrStream::writeBytes(std::string_view bytes) {
    // Must be a named local, so that it lasts until the printing below is done.
    const utStreamUtilities::OutToErrScope toStandardError;
    return outputScreenStream::writeBytes(bytes);
}

}  // namespace Vantrel::FileIO
