// File status, folder lists and opening by name.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "korvex/descriptor.h"
#include "korvex/io.h"
#include "korvex/ka.h"
#include "korvex/kpath.h"
#include "korvex/unicode.h"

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

/// Whether `name` still leads to the open file itself, not to a link or to another file.
bool stillNames(const std::string& name, const FileDescriptor& file) {
    struct stat named {};
    struct stat held {};
    return lstat(name.c_str(), &named) == 0 && fstat(file.get(), &held) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

/// Removes `name` only if it is still the file held open, whoever else may write the folder.
void removeIfStillNames(const std::string& name, const FileDescriptor& file) {
    if (stillNames(name, file)) unlink(name.c_str());
}

/// Whether one file can be renamed over the other: the same device is not enough where a single
/// file is mounted, which the kernel reports as busy.
bool onOneMount(const FileDescriptor& one, const FileDescriptor& other) {
    const auto query = [](const FileDescriptor& file, struct statx& status) {
        return statx(file.get(), "", AT_EMPTY_PATH, STATX_MNT_ID, &status) == 0;
    };
    struct statx a {};
    struct statx b {};
    if (!query(one, a) || !query(other, b)) return false;
    const bool sameMount =
        (a.stx_mask & b.stx_mask & STATX_MNT_ID) == 0 || a.stx_mnt_id == b.stx_mnt_id;
    return sameMount && a.stx_dev_major == b.stx_dev_major && a.stx_dev_minor == b.stx_dev_minor;
}

struct HiddenFile {
    std::string name;
    FileDescriptor file;
};

/// A new, empty file hidden in the folder of `name`, that can take the place of `target`, whose
/// status is `status`: with its owner, and on its mount.
std::optional<HiddenFile> hiddenBeside(const std::string& name, const FileDescriptor& target,
                                       const struct stat& status) {
    constexpr std::string_view prefix = ".", suffix = ".XXXXXX";
    const std::size_t start = name.rfind('/') + 1;
    // A long name gives up its end, so that the hidden one fits in the folder.
    const std::string_view kept =
        utCutText(std::string_view(name).substr(start), NAME_MAX - prefix.size() - suffix.size());
    HiddenFile hidden{name.substr(0, start).append(prefix).append(kept).append(suffix), {}};
    hidden.file = FileDescriptor(mkostemp(hidden.name.data(), O_CLOEXEC));
    if (!hidden.file) return std::nullopt;
    struct stat made {};
    const bool sameOwner = fstat(hidden.file.get(), &made) == 0 &&
                           ((made.st_uid == status.st_uid && made.st_gid == status.st_gid) ||
                            fchown(hidden.file.get(), status.st_uid, status.st_gid) == 0);
    if (sameOwner && onOneMount(hidden.file, target)) return hidden;
    removeIfStillNames(hidden.name, hidden.file);
    return std::nullopt;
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
    const std::string target = systemName(name);
    const int access = mode.find('+') == mode.npos ? O_WRONLY : O_RDWR;
    // Without O_TRUNC this meets the errors that fopen's "w" would, a folder's EISDIR among them,
    // and leaves the contents be.
    FileDescriptor file(::open(target.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    const bool created = static_cast<bool>(file);
    if (!file && errno == EEXIST) {
        // A link that leads nowhere yet still makes its file, as fopen would.
        file = FileDescriptor(::open(target.c_str(), access | O_CREAT | O_CLOEXEC, 0666));
    }
    struct stat status {};
    if (!file || fstat(file.get(), &status) != 0) return nullptr;
    if (created || !S_ISREG(status.st_mode)) return streamOn(std::move(file), mode);

    if (status.st_nlink == 1) {
        const std::unique_ptr<char, decltype(&std::free)> resolved(
            realpath(target.c_str(), nullptr), &std::free);
        if (auto hidden = resolved ? hiddenBeside(resolved.get(), file, status) : std::nullopt) {
            destination_ = resolved.get();
            hiddenName_ = std::move(hidden->name);
            hidden_ = std::move(hidden->file);
            permissions_ = status.st_mode & ALLPERMS;
            return streamOn(FileDescriptor(fcntl(hidden_.get(), F_DUPFD_CLOEXEC, 0)), mode);
        }
    }
    if (ftruncate(file.get(), 0) != 0) return nullptr;
    return streamOn(std::move(file), mode);
}

bool ioReplacement::commit() {
    if (!hidden_) return true;
    // The permissions come last, since writing takes the set-user and set-group bits away from
    // whoever may not set them again. Whoever may write the folder may have put something else at
    // the hidden name.
    if (fchmod(hidden_.get(), permissions_) != 0 || !stillNames(hiddenName_, hidden_) ||
        std::rename(hiddenName_.c_str(), destination_.c_str()) != 0) {
        return false;
    }
    hidden_ = FileDescriptor();
    return true;
}

ioReplacement::~ioReplacement() {
    if (hidden_) removeIfStillNames(hiddenName_, hidden_);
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
