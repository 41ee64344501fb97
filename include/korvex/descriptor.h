// Ownership of the system's file descriptors, and calls that a signal may interrupt.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

/// The sole owner of a file descriptor, or of none (-1).
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) noexcept : descriptor_(descriptor) {}
    FileDescriptor(FileDescriptor&& other) noexcept
        : descriptor_(std::exchange(other.descriptor_, -1)) {}
    FileDescriptor& operator=(FileDescriptor other) noexcept {
        std::swap(descriptor_, other.descriptor_);
        return *this;
    }
    ~FileDescriptor() {
        if (descriptor_ >= 0) close(descriptor_);
    }

    int get() const noexcept { return descriptor_; }
    /// Hands the descriptor to a new owner.
    int release() noexcept { return std::exchange(descriptor_, -1); }
    explicit operator bool() const noexcept { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

/// Repeats a system call for as long as it fails with EINTR.
template <class Call>
auto retryInterrupted(Call call) {
    for (;;) {
        if (const auto result = call(); result != -1 || errno != EINTR) return result;
    }
}

/// Writes all of `bytes`, in as many calls as it takes. On failure `errno` has the reason.
inline bool writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count =
            retryInterrupted([&] { return write(descriptor, bytes.data(), bytes.size()); });
        if (count < 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}
