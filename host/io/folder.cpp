// Folders opened once, and their entries reached relative to the open folder.

#include "korvex/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>

#include "korvex/kpath.h"
#include "korvex/unicode.h"

#include "kpath/folders.h"

namespace korvex::io {
namespace {

/// Whether `entry` is one final component, which no later lookup can take elsewhere.
bool isEntry(std::string_view entry) {
    const bool single = !entry.empty() && entry != "." && entry != ".." &&
                        entry.find_first_of(std::string_view("/\0", 2)) == entry.npos;
    if (!single) errno = ENOENT;
    return single;
}

/// `entry` as the system takes it, or the empty name, which no call finds.
std::string entryName(std::string_view entry) {
    return isEntry(entry) ? std::string(entry) : std::string();
}

/// Whether `name` in the open folder `folder` is, itself, the file that `file` has open.
bool namesFile(int folder, const char* name, int file) {
    struct stat named {};
    struct stat held {};
    return fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(file, &held) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

std::function<void(std::string_view)>& changeHook() {
    static std::function<void(std::string_view)> hook;
    return hook;
}

/// Runs the test hook before a change of `entry`.
void changing(std::string_view entry) {
    if (const auto& hook = changeHook()) hook(entry);
}

/// Opens a folder to read, or else only to reach its entries: a folder that may be entered but not
/// read still has files to remove or replace.
FileDescriptor openFolderAt(int folder, const char* name, int flags) {
    flags |= O_DIRECTORY | O_CLOEXEC;
    FileDescriptor opened(::openat(folder, name, flags | O_RDONLY));
    if (!opened && errno == EACCES) opened = FileDescriptor(::openat(folder, name, flags | O_PATH));
    return opened;
}

/// Sets the permissions of what `file` has open, also where that is opened only as a path; its
/// entry in /proc leads to that file and nowhere else.
bool changePermissions(int file, mode_t permissions) {
    const std::string opened = "/proc/self/fd/" + std::to_string(file);
    return chmod(opened.c_str(), permissions & ALLPERMS) == 0;
}

/// The names of the extended attributes of `file`, each ended by a NUL; none on a file system
/// that has none.
std::optional<std::string> attributeNames(int file) {
    std::string names;
    for (;;) {
        const ssize_t size = flistxattr(file, nullptr, 0);
        if (size < 0) return errno == ENOTSUP ? std::optional<std::string>("") : std::nullopt;
        names.resize(static_cast<std::size_t>(size));
        const ssize_t listed = flistxattr(file, names.data(), names.size());
        if (listed >= 0) {
            names.resize(static_cast<std::size_t>(listed));
            return names;
        }
        // Another process added one between the two calls.
        if (errno != ERANGE) return std::nullopt;
    }
}

/// Calls `action` with each name of a list that `attributeNames` made.
template <class Action>
bool eachName(std::string_view names, Action action) {
    for (std::size_t start = 0; start < names.size();) {
        const std::size_t end = std::min(names.find('\0', start), names.size());
        if (!action(std::string(names.substr(start, end - start)))) return false;
        start = end + 1;
    }
    return true;
}

/// The value of the attribute `name` of `file` into `value`; false with ENODATA when it is gone.
bool attributeValue(int file, const std::string& name, std::string& value) {
    for (;;) {
        const ssize_t size = fgetxattr(file, name.c_str(), nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t read = fgetxattr(file, name.c_str(), value.data(), value.size());
        if (read >= 0) {
            value.resize(static_cast<std::size_t>(read));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

/// Whether a copy by the kernel failed only because it can't make this one.
bool kernelCannotCopy(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == EBADF;
}

struct FolderStreamCloser {
    void operator()(DIR* stream) const { closedir(stream); }
};

/// A random end for a hidden name, as mkstemp makes one.
std::string randomEnd() {
    static constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, 6> random{};
    if (getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
        // Without the kernel's randomness a clock still makes names that other saves don't share.
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        std::memcpy(random.data(), &now, random.size());
    }
    std::string end = ".";
    for (const unsigned char byte : random) end += letters[byte % letters.size()];
    return end;
}

}  // namespace
}  // namespace korvex::io

using namespace korvex::io;

void ioSetFolderChangeHook(std::function<void(std::string_view entry)> hook) {
    changeHook() = std::move(hook);
}

std::optional<ioFolder> ioFolder::open(std::string_view name) {
    if (!korvex::kpath::isWholeName(name)) {
        errno = ENOENT;
        return std::nullopt;
    }
    const std::string path = name.empty() ? "." : kpTildeExpansion(name);
    FileDescriptor folder = openFolderAt(AT_FDCWD, path.c_str(), 0);
    if (!folder) return std::nullopt;
    return ioFolder(std::move(folder));
}

std::optional<std::pair<ioFolder, std::string>> ioFolder::openParent(std::string_view name) {
    const auto [folderName, entry] = kpSeparatePathName(name);
    if (!isEntry(entry)) return std::nullopt;
    auto folder = open(folderName);
    if (!folder) return std::nullopt;
    return std::pair{std::move(*folder), std::string(entry)};
}

std::optional<ioFolder> ioFolder::openRelative(std::string_view path) const {
    if (!korvex::kpath::isWholeName(path) || path.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    FileDescriptor folder = openFolderAt(folder_.get(), std::string(path).c_str(), 0);
    if (!folder) return std::nullopt;
    return ioFolder(std::move(folder));
}

std::optional<ioFolder> ioFolder::openFolder(std::string_view entry) const {
    FileDescriptor folder = openFolderAt(folder_.get(), entryName(entry).c_str(), O_NOFOLLOW);
    if (!folder) return std::nullopt;
    return ioFolder(std::move(folder));
}

FileDescriptor ioFolder::openEntry(std::string_view entry, int flags, mode_t mode) const {
    return FileDescriptor(retryInterrupted([&] {
        return ::openat(folder_.get(), entryName(entry).c_str(), flags | O_NOFOLLOW | O_CLOEXEC,
                        mode);
    }));
}

std::optional<std::vector<std::string>> ioFolder::entries() const {
    // The stream takes a descriptor of its own, which reads from the top, and which the folder
    // needs only to be read.
    FileDescriptor copy(::openat(folder_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::unique_ptr<DIR, FolderStreamCloser> stream(copy ? fdopendir(copy.get()) : nullptr);
    if (!stream) return std::nullopt;
    copy.release();

    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = readdir(stream.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    if (errno != 0) return std::nullopt;
    std::ranges::sort(names);
    return names;
}

std::optional<struct stat> ioFolder::status() const {
    struct stat status {};
    if (fstat(folder_.get(), &status) != 0) return std::nullopt;
    return status;
}

std::optional<struct stat> ioFolder::entryStatus(std::string_view entry) const {
    struct stat status {};
    if (fstatat(folder_.get(), entryName(entry).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return status;
}

bool ioFolder::names(std::string_view entry, int file) const {
    return namesFile(folder_.get(), entryName(entry).c_str(), file);
}

std::optional<std::string> ioFolder::linkTarget(std::string_view entry) const {
    const std::string name = entryName(entry);
    std::string target(PATH_MAX, '\0');
    for (;;) {
        const ssize_t size = readlinkat(folder_.get(), name.c_str(), target.data(), target.size());
        if (size < 0) return std::nullopt;
        if (static_cast<std::size_t>(size) < target.size()) {
            target.resize(static_cast<std::size_t>(size));
            return target;
        }
        // What fills the buffer may have been cut.
        target.resize(target.size() * 2);
    }
}

bool ioFolder::removeFile(std::string_view entry) const {
    changing(entry);
    return unlinkat(folder_.get(), entryName(entry).c_str(), 0) == 0;
}

bool ioFolder::removeFolder(std::string_view entry) const {
    changing(entry);
    return unlinkat(folder_.get(), entryName(entry).c_str(), AT_REMOVEDIR) == 0;
}

bool ioFolder::changeMode(std::string_view entry,
                          const std::function<mode_t(const struct stat&)>& permissions) const {
    changing(entry);
    // A path descriptor opens any file without reading it, and without following a link.
    const FileDescriptor file = openEntry(entry, O_PATH);
    struct stat status {};
    if (!file || fstat(file.get(), &status) != 0) return false;
    if (S_ISLNK(status.st_mode)) {
        errno = ELOOP;
        return false;
    }
    return changePermissions(file.get(), permissions(status));
}

bool ioFolder::rename(std::string_view entry, const ioFolder& destination,
                      std::string_view to) const {
    changing(entry);
    return renameat(folder_.get(), entryName(entry).c_str(), destination.get(),
                    entryName(to).c_str()) == 0;
}

bool ioFolder::sync() const {
    return retryInterrupted([&] { return fsync(folder_.get()); }) == 0;
}

bool ioFolder::makeFolder(std::string_view entry, mode_t mode) const {
    changing(entry);
    return mkdirat(folder_.get(), entryName(entry).c_str(), mode) == 0;
}

std::optional<std::string> ioFolder::makeHidden(
    std::string_view entry, const std::function<bool(int folder, const char* name)>& make) const {
    if (!isEntry(entry)) return std::nullopt;
    constexpr std::size_t added = std::string_view(".").size() + std::string_view(".XXXXXX").size();
    // A long name gives up its end, so that the hidden one still fits in the folder.
    const std::string start = "." + std::string(utCutText(entry, NAME_MAX - added));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = start + randomEnd();
        if (make(folder_.get(), name.c_str())) return name;
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

bool ioFolder::changeOwnMode(const std::function<mode_t(const struct stat&)>& permissions) const {
    changing(".");
    const auto own = status();
    return own && changePermissions(folder_.get(), permissions(*own));
}

std::optional<ioHiddenFile> ioHiddenFile::create(const ioFolder& folder, std::string_view entry) {
    FileDescriptor ownFolder(fcntl(folder.get(), F_DUPFD_CLOEXEC, 0));
    if (!ownFolder) return std::nullopt;
    FileDescriptor file;
    auto name = folder.makeHidden(entry, [&](int, const char* hidden) {
        file = folder.openEntry(hidden, O_RDWR | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
        return static_cast<bool>(file);
    });
    if (!name) return std::nullopt;
    // A umask may have taken the caller's own rights.
    if (fchmod(file.get(), S_IRUSR | S_IWUSR) != 0) {
        const int error = errno;
        unlinkat(folder.get(), name->c_str(), 0);
        errno = error;
        return std::nullopt;
    }
    return ioHiddenFile(std::move(ownFolder), std::move(*name), std::move(file));
}

ioHiddenFile::~ioHiddenFile() {
    if (file_ && namesFile(folder_.get(), name_.c_str(), file_.get())) {
        unlinkat(folder_.get(), name_.c_str(), 0);
    }
}

bool ioHiddenFile::takeOwnerAndMode(uid_t owner, gid_t group, mode_t permissions) const {
    struct stat status {};
    if (fstat(file_.get(), &status) != 0) return false;
    const bool owned = (status.st_uid == owner && status.st_gid == group) ||
                       fchown(file_.get(), owner, group) == 0;
    return owned && fchmod(file_.get(), permissions & ALLPERMS) == 0;
}

bool ioHiddenFile::replace(std::string_view entry) {
    if (!isEntry(entry)) return false;
    if (retryInterrupted([&] { return fdatasync(file_.get()); }) != 0) return false;
    // Whoever may write the folder may have put something else at the hidden name.
    if (!namesFile(folder_.get(), name_.c_str(), file_.get())) {
        errno = EEXIST;
        return false;
    }
    if (renameat(folder_.get(), name_.c_str(), folder_.get(), std::string(entry).c_str()) != 0) {
        return false;
    }
    file_ = FileDescriptor();
    // The new name is on the disk only once the folder is; the file is in place either way.
    retryInterrupted([&] { return fsync(folder_.get()); });
    return true;
}

bool ioCopyExtendedAttributes(int from, int to) {
    const auto names = attributeNames(from);
    const auto present = names ? attributeNames(to) : std::nullopt;
    if (!present) return false;
    std::string value;
    const bool copied = eachName(*names, [&](const std::string& name) {
        if (!attributeValue(from, name, value)) return errno == ENODATA;
        return fsetxattr(to, name.c_str(), value.data(), value.size(), 0) == 0;
    });
    const auto isCopied = [&](const std::string& name) {
        return names->find(name + '\0') == 0 || names->find('\0' + name + '\0') != names->npos;
    };
    return copied && eachName(*present, [&](const std::string& name) {
               return isCopied(name) || fremovexattr(to, name.c_str()) == 0 || errno == ENODATA;
           });
}

bool ioCopyData(int from, int to, const std::function<void()>& betweenBlocks) {
    // Chunks of the copy that the kernel makes by itself, where it can.
    constexpr std::size_t chunkBytes = std::size_t{1} << 30;
    constexpr std::size_t blockBytes = std::size_t{1} << 17;
    for (;;) {
        const ssize_t count = retryInterrupted(
            [&] { return copy_file_range(from, nullptr, to, nullptr, chunkBytes, 0); });
        if (count == 0) return true;
        if (count < 0) {
            if (!kernelCannotCopy(errno)) return false;
            break;
        }
    }
    std::string block(blockBytes, '\0');
    for (;;) {
        if (betweenBlocks) betweenBlocks();
        const ssize_t count =
            retryInterrupted([&] { return read(from, block.data(), block.size()); });
        if (count <= 0) return count == 0;
        if (!writeAll(to, std::string_view(block).substr(0, static_cast<std::size_t>(count)))) {
            return false;
        }
    }
}
