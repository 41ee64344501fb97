#include "fileio/stream/file_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace Vantrel::FileIO {
namespace {

constexpr std::size_t firstReadAhead = 4 * 1024;
constexpr std::size_t largestReadAhead = 64 * 1024;
constexpr std::size_t outputCapacity = 32 * 1024;
/// Transfers of this size gain nothing from a buffer, and without one their count is exact.
constexpr std::size_t directTransfer = 8 * 1024;

constexpr std::string_view supportedEncodings[] = {
    "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254", "windows-1257",
    "windows-932",  "windows-936",  "windows-949",  "windows-950",  "Shift_JIS",    "UTF-8",
    "ISO-8859-1",   "ISO-8859-2",   "ISO-8859-3",   "ISO-8859-4",   "ISO-8859-9",   "ISO-8859-13",
    "ISO-8859-15",  "US-ASCII",     "EUC-JP",       "GBK",          "Big5"};

/// Repeats a system call that a signal cut short, unless that was the user's interrupt.
template <class Call>
ssize_t retrying(Call call) {
    for (;;) {
        const ssize_t result = call();
        if (result >= 0 || errno != EINTR || utIsInterruptPending()) return result;
    }
}

}  // namespace

fileStream::fileStream(int descriptor, Converter converter, const FilePermission& permission)
    : TcodnStream(std::move(converter)),
      descriptor_(descriptor),
      permission_(permission),
      readAhead_(firstReadAhead) {
    // Writing then never allocates, so nothing can throw while a file is being closed.
    if (permission.canWrite()) output_.reserve(outputCapacity);
}

void fileStream::clearError() {
    setError(IoStatus::Ok);
    setEndSeen(false);
}

void fileStream::checkEncoding() const {
    const char* name = encodingName();
    const auto isName = [name](std::string_view known) {
        return utEqualsIgnoringCase(known, name);
    };
    if (std::ranges::any_of(supportedEncodings, isName)) return;
    kaWarningMsgIdAndTxt("KORVEX:iofun:UnsupportedEncoding",
                         "The encoding '%s' is not supported.\nSee the documentation for FOPEN.",
                         name);
}

// ---- Reading ------------------------------------------------------------------------------------

/// Returns what one system call gives, which is nothing at the end and on failure.
std::size_t fileStream::readFromSystem(char* target, std::size_t bytes) {
    const ssize_t got = retrying([&] { return ::read(descriptor_, target, bytes); });
    setEndSeen(got == 0);
    if (got >= 0) return static_cast<std::size_t>(got);
    setError(statusOfErrno());
    return 0;
}

void fileStream::underflow(std::size_t atLeast) {
    // A word, or the white space before it, may be as endless as the device that it comes from.
    utLongjmpIfInterruptPending();
    if (!flush()) return;

    // What is unread moves to the front, behind the bytes that may yet be given back.
    const auto consumed = static_cast<std::size_t>(window().data() - input_.data());
    const std::size_t history = std::min(consumed, unreadLimit);
    std::size_t held = history + window().size();
    if (consumed > history) std::memmove(input_.data(), window().data() - history, held);
    const auto showHeld = [&] { setWindow({input_.data() + history, held - history}); };
    showHeld();

    while (window().size() < atLeast) {
        if (input_.size() < held + readAhead_) input_.resize(held + readAhead_);
        const std::size_t got = readFromSystem(input_.data() + held, readAhead_);
        held += got;
        showHeld();
        if (got == 0) break;
        readAhead_ = std::min(2 * readAhead_, largestReadAhead);
    }
}

void fileStream::dropInput() {
    setWindow({input_.data(), 0});
}

std::size_t fileStream::read(std::size_t count, void* buffer, std::size_t elemSize) {
    const std::size_t wanted = count * elemSize;
    if (wanted < window().size() + directTransfer) return stream::read(count, buffer, elemSize);
    if (!flush()) return 0;

    char* const target = static_cast<char*>(buffer);
    std::size_t got = stream::read(window().size(), target, 1);
    dropInput();
    while (got < wanted) {
        const std::size_t more = readFromSystem(target + got, wanted - got);
        if (more == 0) break;
        got += more;
    }
    return got / elemSize;
}

// ---- Writing ------------------------------------------------------------------------------------

std::size_t fileStream::write(std::size_t count, const void* buffer, std::size_t elemSize) {
    const std::size_t wanted = count * elemSize;
    const std::size_t accepted = writeBytes({static_cast<const char*>(buffer), wanted});
    bytesWritten_ += accepted;
    return accepted == wanted ? count : accepted / elemSize;
}

std::size_t fileStream::writeBytes(std::string_view bytes) {
    if (bytes.empty() || (output_.empty() && !startWriting())) return 0;
    if (bytes.size() >= directTransfer) return flush() ? writeToSystem(bytes) : 0;
    if (output_.size() + bytes.size() > outputCapacity && !flush()) return 0;
    output_.insert(output_.end(), bytes.begin(), bytes.end());
    return bytes.size();
}

bool fileStream::checkWritable() {
    if (!permission_.canWrite()) setError(static_cast<IoStatus>(EBADF));
    return permission_.canWrite();
}

/// Brings the descriptor back from reading ahead to where the writing belongs.
bool fileStream::startWriting() {
    if (!checkWritable()) return false;
    // A pipe or terminal cannot step back, and need not: its two directions are independent.
    const auto ahead = static_cast<off_t>(window().size());
    if (ahead == 0 || ::lseek(descriptor_, -ahead, SEEK_CUR) >= 0) dropInput();
    readAhead_ = firstReadAhead;
    return true;
}

std::size_t fileStream::writeToSystem(std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::string_view rest = bytes.substr(written);
        const ssize_t more =
            retrying([&] { return ::write(descriptor_, rest.data(), rest.size()); });
        if (more <= 0) {
            setError(more < 0 ? statusOfErrno() : IoStatus::NoSpace);
            break;
        }
        written += static_cast<std::size_t>(more);
    }
    return written;
}

bool fileStream::flush() {
    const std::size_t written = writeToSystem({output_.data(), output_.size()});
    // Bytes that are dropped do not count as written.
    bytesWritten_ -= output_.size() - written;
    const bool complete = written == output_.size();
    output_.clear();
    return complete;
}

std::optional<std::uint8_t> fileStream::byteUnderCursor() {
    std::uint8_t byte = 0;
    if (!permission_.isUpdate() || permission_.mode() == FilePermission::Mode::Append) return byte;
    if (output_.empty() && !startWriting()) return std::nullopt;

    const off_t start = ::lseek(descriptor_, 0, SEEK_CUR);
    if (start < 0) return byte;
    const off_t position = start + static_cast<off_t>(output_.size());
    if (retrying([&] { return ::pread(descriptor_, &byte, 1, position); }) >= 0) return byte;
    setError(statusOfErrno());
    return std::nullopt;
}

// ---- Positions ----------------------------------------------------------------------------------

std::optional<std::int64_t> fileStream::seek(std::int64_t offset, int origin) {
    const off_t position = ::lseek(descriptor_, offset, origin);
    if (position >= 0) return position;
    setError(statusOfErrno());
    return std::nullopt;
}

std::optional<std::int64_t> fileStream::getPosition() {
    const bool appending = permission_.mode() == FilePermission::Mode::Append && !output_.empty();
    const auto position = seek(0, appending ? SEEK_END : SEEK_CUR);
    if (!position) return std::nullopt;
    // A device may stay at 0 however much was read from it.
    return std::max<std::int64_t>(*position + std::ssize(output_) - std::ssize(window()), 0);
}

bool fileStream::setPosition(std::int64_t position) {
    if (!flush() || !seek(position, SEEK_SET)) return false;
    dropInput();
    if (position == 0) restartDecoding();
    setEndSeen(false);
    readAhead_ = firstReadAhead;
    return true;
}

std::optional<std::int64_t> fileStream::size() {
    if (!flush()) return std::nullopt;
    struct stat status;
    if (::fstat(descriptor_, &status) == 0) return status.st_size;
    setError(statusOfErrno());
    return std::nullopt;
}

}  // namespace Vantrel::FileIO
