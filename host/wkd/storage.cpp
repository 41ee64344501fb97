/*
 * Gives the rest of the code bytes at offsets, whether they lie in a file or pass through a
 * stream. FileStorage transfers straight to and from the descriptor. StreamStorage works on an
 * image in memory, which holds fills from the stream when reading, and finish sends out when
 * writing. finish comes last: it closes the file, but only flushes the stream, which stays with
 * the caller.
 */
#include "wkd/storage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "korvex/ut.h"

#include "wkd/failures.h"

namespace korvex::wkd {
namespace {

class FileStorage final : public Storage {
public:
    explicit FileStorage(ioFile file) : file_(std::move(file)) {}

    bool holds(std::uint64_t length) override {
        struct stat status {};
        // The size is asked for again only when the known one falls short. If the call fails, the
        // earlier size stands.
        if (length > knownSize_ && fstat(fileno(file_.get()), &status) == 0) {
            knownSize_ = static_cast<std::uint64_t>(status.st_size);
        }
        return length <= knownSize_;
    }

    void read(std::uint64_t offset, WritableBytes bytes) override {
        require(transfer(pread, offset, bytes));
    }

    void write(std::uint64_t offset, Bytes bytes) override {
        if (!transfer(pwrite, offset, bytes)) throw WriteFailed();
    }

    bool sync() noexcept override { return fdatasync(fileno(file_.get())) == 0; }

    bool finish(std::uint64_t length) noexcept override {
        // Readers ignore what lies past the end, so a device that cannot be cut is no failure.
        std::ignore = ftruncate(fileno(file_.get()), static_cast<off_t>(length));
        // release gives up ownership first, so the file is not closed a second time by its owner.
        // No other call may follow.
        return std::fclose(file_.release()) == 0;
    }

private:
    // Shared by pread and pwrite, which may move fewer bytes than asked; the loop goes on from
    // where they stopped. An interrupted call is repeated, and a count of 0, such as at the end of
    // the file, is a failure.
    bool transfer(auto call, std::uint64_t offset, auto bytes) const {
        while (!bytes.empty()) {
            const ssize_t count =
                call(fileno(file_.get()), bytes.data(), bytes.size(), static_cast<off_t>(offset));
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) return false;
            bytes = bytes.subspan(static_cast<std::size_t>(count));
            offset += static_cast<std::uint64_t>(count);
        }
        return true;
    }

    ioFile file_;
    std::uint64_t knownSize_ = 0;
};

class StreamStorage final : public Storage {
public:
    explicit StreamStorage(std::FILE* stream) : stream_(stream) {}

    /// Memory grows with the bytes that arrive, not with the length that was announced.
    bool holds(std::uint64_t length) override {
        constexpr std::size_t step = 1 << 16;
        while (image_.size() < length) {
            const std::size_t held = image_.size();
            // Goes in steps of 64 KiB: for 100000 bytes from an empty image, 65536 and then 34464.
            const std::size_t wanted = std::min(length - held, step);
            image_.resize(held + wanted);
            const std::size_t count = std::fread(&image_[held], 1, wanted, stream_);
            // Cut back to what arrived before the interrupt check, so the image is right even if
            // that call does not return.
            image_.resize(held + count);
            utLongjmpIfInterruptPending();
            if (count < wanted) return false;
        }
        return true;
    }

    void read(std::uint64_t offset, WritableBytes bytes) override {
        // Fetches whatever is still missing from the stream, so reads may come in any order.
        require(holds(offset + bytes.size()));
        std::copy_n(image_.data() + offset, bytes.size(), bytes.data());
    }

    void write(std::uint64_t offset, Bytes bytes) override {
        // Never shrinks the image, since a record's head is written again after its payload.
        image_.resize(std::max(image_.size(), offset + bytes.size()));
        std::ranges::copy(bytes, image_.data() + offset);
    }

    bool finish(std::uint64_t length) noexcept override {
        // Nothing reaches the stream before this point. length must lie within the image; bytes
        // past it are left out.
        return std::fwrite(image_.data(), 1, length, stream_) == length &&
               std::fflush(stream_) == 0;
    }

private:
    std::FILE* stream_;
    HostVector<std::byte> image_;
};

}  // namespace

std::unique_ptr<Storage> fileStorage(ioFile file) {
    return std::make_unique<FileStorage>(std::move(file));
}

std::unique_ptr<Storage> streamStorage(std::FILE* stream) {
    return std::make_unique<StreamStorage>(stream);
}

}  // namespace korvex::wkd
