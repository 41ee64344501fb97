// File status, folder lists and opening by name.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "korvex/descriptor.h"
#include "korvex/folder.h"
#include "korvex/io.h"
#include "korvex/ka.h"
#include "korvex/kpath.h"
#include "korvex/unicode.h"

#include "io/replacement_hook.h"
#include "kpath/folders.h"

namespace korvex::io {
namespace {

/// The name to hand to the system. For one with a NUL that is the empty name, which no file has.
std::string systemName(std::string_view name) {
    return kpath::isWholeName(name) ? kpTildeExpansion(name) : "";
}

FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    return S_ISLNK(mode) ? FileKind::Link : FileKind::Other;
}

std::optional<ioFileStatus> statusBy(int (*query)(const char*, struct stat*),
                                     std::string_view name) {
    struct stat status {};
    if (query(systemName(name).c_str(), &status) != 0) return std::nullopt;
    return ioFileStatus{.kind = kindOf(status.st_mode),
                        .modified = status.st_mtime,
                        .size = status.st_size,
                        .permissions = status.st_mode & ALLPERMS};
}

std::function<void()>& openedTargetHook() {
    static std::function<void()> hook;
    return hook;
}

/// Whether one file can be renamed over the other: the same device is not enough where a single
/// file is mounted, which the kernel reports as busy.
bool onOneMount(int one, int other) {
    const auto query = [](int file, struct statx& status) {
        return statx(file, "", AT_EMPTY_PATH, STATX_MNT_ID, &status) == 0;
    };
    struct statx a {};
    struct statx b {};
    if (!query(one, a) || !query(other, b)) return false;
    const bool sameMount =
        (a.stx_mask & b.stx_mask & STATX_MNT_ID) == 0 || a.stx_mnt_id == b.stx_mnt_id;
    return sameMount && a.stx_dev_major == b.stx_dev_major && a.stx_dev_minor == b.stx_dev_minor;
}

/// A file opened for writing, with the folder and the entry in it that led to the file.
struct Located {
    ioFolder folder;
    std::string entry;
    FileDescriptor file;
    bool created = false;  ///< Made by this open, so that no one else has had it yet.
};

/// The system's rule for a link in a folder that everyone may write but only owners may clean up
/// (as /tmp): it is followed only by its owner or the folder's, so that no other user can lead a
/// save to a file of the saver's elsewhere.
bool mayFollow(const ioFolder& folder, std::string_view entry) {
    const auto shared = folder.status();
    const auto link = folder.entryStatus(entry);
    if (!shared || !link) return false;
    const bool everyonesFolder = (shared->st_mode & S_ISVTX) && (shared->st_mode & S_IWOTH);
    return !everyonesFolder || link->st_uid == geteuid() || link->st_uid == shared->st_uid;
}

/// Opens `name` for writing as open(2) with O_CREAT does, but follows each link itself, so that
/// it knows the folder and entry where it found the file, and whether it made the file.
std::optional<Located> openForWriting(const std::string& name, int access) {
    auto parent = ioFolder::openParent(name);
    if (!parent) {
        if (errno == ENOENT && ioIsFolder(name)) errno = EISDIR;
        return std::nullopt;
    }
    auto& [folder, entry] = *parent;
    // As many links as the system follows in one name.
    for (int step = 0; step < 40; ++step) {
        FileDescriptor file = folder.openEntry(entry, access | O_CREAT | O_EXCL, 0666);
        if (file) return Located{std::move(folder), std::move(entry), std::move(file), true};
        if (errno != EEXIST) return std::nullopt;
        file = folder.openEntry(entry, access);
        if (file) return Located{std::move(folder), std::move(entry), std::move(file), false};
        // Removed since, or a link.
        if (errno == ENOENT) continue;
        if (errno != ELOOP) return std::nullopt;
        if (!mayFollow(folder, entry)) {
            errno = EACCES;
            return std::nullopt;
        }
        const auto link = folder.linkTarget(entry);
        if (!link) {
            if (errno == EINVAL || errno == ENOENT) continue;
            return std::nullopt;
        }
        // What a link holds is found from the link's own folder.
        const std::size_t slash = link->rfind('/');
        if (slash != link->npos) {
            auto next = folder.openRelative(slash == 0 ? "/" : link->substr(0, slash));
            if (!next) return std::nullopt;
            folder = std::move(*next);
        }
        entry = link->substr(slash + 1);
        if (entry.empty() || entry == "." || entry == "..") {
            errno = EISDIR;
            return std::nullopt;
        }
    }
    errno = ELOOP;
    return std::nullopt;
}

/// Where making a file fails for good, so that waiting or freeing room would not help.
bool refusesNewFiles(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

/// Whether `file` has the owner, group and permissions of `status`.
bool hasOwnerAndMode(int file, const struct stat& status) {
    struct stat own {};
    return fstat(file, &own) == 0 && own.st_uid == status.st_uid && own.st_gid == status.st_gid &&
           (own.st_mode & ALLPERMS) == (status.st_mode & ALLPERMS);
}

/// Writes the contents of `from` over those of `to`, and cuts `to` to their length. The room they
/// take is claimed first, so that a disk too full for them leaves `to` as it was.
bool copyInPlace(int from, int to) {
    struct stat status {};
    if (fstat(from, &status) != 0) return false;
    if (status.st_size > 0 && retryInterrupted([&] {
                                  return fallocate(to, FALLOC_FL_KEEP_SIZE, 0, status.st_size);
                              }) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        return false;
    }
    return lseek(from, 0, SEEK_SET) == 0 && lseek(to, 0, SEEK_SET) == 0 && ioCopyData(from, to) &&
           ftruncate(to, status.st_size) == 0;
}

/// A stream that takes over the descriptor.
ioFile streamOn(FileDescriptor file, std::string_view mode) {
    ioFile stream(file ? fdopen(file.get(), std::string(mode).c_str()) : nullptr);
    if (stream) file.release();
    return stream;
}

struct FolderCloser {
    void operator()(DIR* folder) const { closedir(folder); }
};

}  // namespace
}  // namespace korvex::io

using namespace korvex::io;

std::optional<ioFileStatus> ioGetFileStatus(std::string_view name) {
    return statusBy(stat, name);
}

std::optional<ioFileStatus> ioGetLinkStatus(std::string_view name) {
    return statusBy(lstat, name);
}

bool ioIsFolder(std::string_view name) {
    const auto status = ioGetFileStatus(name);
    return status && status->isFolder();
}

bool ioIsRegularFile(std::string_view name) {
    const auto status = ioGetFileStatus(name);
    return status && status->isRegular();
}

bool ioIsFileReadable(std::string_view name) {
    return access(systemName(name).c_str(), R_OK) == 0;
}

std::vector<std::string> ioGetDirList(std::string_view folder, std::string_view pattern) {
    if (folder.empty()) folder = ".";
    if (pattern.find('*') == pattern.npos) {
        if (pattern.empty() || !ioGetLinkStatus(kpCombinePathName(folder, pattern))) return {};
        return {std::string(pattern)};
    }

    const std::unique_ptr<DIR, FolderCloser> stream(opendir(systemName(folder).c_str()));
    if (!stream) return {};
    std::vector<std::string> names;
    while (const dirent* entry = readdir(stream.get())) {
        if (utPatternMatch(pattern, entry->d_name)) names.emplace_back(entry->d_name);
    }
    std::ranges::sort(names);
    if (names.empty()) errno = ENOENT;
    return names;
}

std::vector<std::string> ioGetDirList(std::string_view pattern) {
    const auto [folder, name] = kpSeparatePathName(pattern);
    return ioGetDirList(folder, name.empty() ? "*" : name);
}

ioFile ioFopen(std::string_view name, std::string_view mode) {
    // The C library opens a folder for reading and fails only at the first read.
    if (ioIsFolder(name)) {
        errno = EISDIR;
        return nullptr;
    }
    const std::string closeOnExec = std::string(mode) + 'e';
    return ioFile(std::fopen(systemName(name).c_str(), closeOnExec.c_str()));
}

ioOpenedFile ioFopenPathName(std::string_view name, std::string_view mode) {
    std::string path = kpTildeExpansion(name);
    ioFile file = ioFopen(path, mode);
    int error = errno;
    if (!file && mode.starts_with('r') && (error == ENOENT || error == EISDIR)) {
        if (auto found = kpFindFirstFileVisibleToDir("", {.name = name})) {
            path = std::move(*found);
            file = ioFopen(path, mode);
            error = errno;
        }
    }
    if (file) return {std::move(file), kpFullPath(path).value_or(path), 0};
    errno = error;
    return {nullptr, "", error};
}

ioFile ioReplacement::open(std::string_view name, std::string_view mode) {
    const int access = mode.find('+') == mode.npos ? O_WRONLY : O_RDWR;
    std::optional<Located> located;
    struct stat status {};
    // Another save may put its file in place just as this one opens the old, which then has no
    // name left: the new one is opened in its turn.
    for (int attempt = 0; attempt < 10; ++attempt) {
        located = openForWriting(systemName(name), access);
        if (located && openedTargetHook()) openedTargetHook()();
        if (!located || fstat(located->file.get(), &status) != 0) return nullptr;
        if (located->created || !S_ISREG(status.st_mode) ||
            (status.st_nlink > 0 && located->folder.names(located->entry, located->file.get()))) {
            break;
        }
    }
    if (located->created || !S_ISREG(status.st_mode)) {
        return streamOn(std::move(located->file), mode);
    }

    if (status.st_nlink <= 1) {
        auto hidden = ioHiddenFile::create(located->folder, located->entry);
        // Lack of room or of descriptors may pass; writing in place would lose the old file then.
        if (!hidden && !refusesNewFiles(errno)) return nullptr;
        if (hidden && onOneMount(hidden->get(), located->file.get())) {
            FileDescriptor written(fcntl(hidden->get(), F_DUPFD_CLOEXEC, 0));
            if (!written) return nullptr;
            entry_ = std::move(located->entry);
            target_ = std::move(located->file);
            hidden_ = std::move(hidden);
            return streamOn(std::move(written), mode);
        }
    }
    if (ftruncate(located->file.get(), 0) != 0) return nullptr;
    return streamOn(std::move(located->file), mode);
}

bool ioReplacement::commit() {
    if (!hidden_) return true;
    struct stat status {};
    if (fstat(target_.get(), &status) != 0) return false;
    // The file is complete before anyone else may reach it. Where it can't be the same to every
    // other user as the old one, its contents go into the old one instead.
    const bool same = hidden_->takeOwnerAndMode(status.st_uid, status.st_gid, status.st_mode) &&
                      ioCopyExtendedAttributes(target_.get(), hidden_->get()) &&
                      hasOwnerAndMode(hidden_->get(), status);
    const bool done = same ? hidden_->replace(entry_) : copyInPlace(hidden_->get(), target_.get());
    hidden_.reset();
    target_ = FileDescriptor();
    return done;
}

void korvex::io::setOpenedTargetHook(std::function<void()> hook) {
    openedTargetHook() = std::move(hook);
}

std::string ioAddFilenameExt(std::string_view name, std::string_view extension) {
    return std::string(name).append(kpFindFileExt(name) == name.npos ? extension : "");
}

std::string ioExpandFileName(std::string_view name) {
    return kpTildeExpansion(name);
}

void ioErrorMsg(IoMessage message) {
    switch (message) {
        case IoMessage::FileNameTooLong:
            kaSimpleErrMsgIdAndTxt("KORVEX:fileNameTooLong", "The file name is too long.");
    }
    throw Vantrel::System::InternalException("There is no such message about files.");
}
