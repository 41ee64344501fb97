// File status, folder lists and opening by name.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "korvex/descriptor.h"
#include "korvex/io.h"
#include "korvex/ka.h"
#include "korvex/kpath.h"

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

/// A new, empty file in the folder of `name`, hidden, with the permissions and owner of `status`.
std::optional<std::string> siblingOf(const std::string& name, const struct stat& status) {
    const std::size_t slash = name.rfind('/');
    std::string sibling = name.substr(0, slash + 1) + '.' + name.substr(slash + 1) + ".XXXXXX";
    const FileDescriptor file(mkostemp(sibling.data(), O_CLOEXEC));
    if (!file) return std::nullopt;
    struct stat made {};
    const bool sameOwner = fstat(file.get(), &made) == 0 &&
                           ((made.st_uid == status.st_uid && made.st_gid == status.st_gid) ||
                            fchown(file.get(), status.st_uid, status.st_gid) == 0);
    if (sameOwner && fchmod(file.get(), status.st_mode & ALLPERMS) == 0) return sibling;
    unlink(sibling.c_str());
    return std::nullopt;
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

bool ioReplacement::prepare(std::string_view name) {
    target_ = systemName(name);
    // Without O_TRUNC this meets the errors that fopen's "w" would, a folder's EISDIR among them,
    // and leaves the contents be.
    FileDescriptor file(open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    created_ = static_cast<bool>(file);
    if (!file && errno == EEXIST) {
        // A link that leads nowhere yet still makes its file, as fopen would.
        file = FileDescriptor(open(target_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    }
    struct stat status {};
    if (!file || fstat(file.get(), &status) != 0) return false;
    writeName_ = target_;
    if (created_ || !S_ISREG(status.st_mode) || status.st_nlink != 1) return true;
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(target_.c_str(), nullptr),
                                                               &std::free);
    if (!resolved) return true;
    destination_ = resolved.get();
    if (auto sibling = siblingOf(destination_, status)) writeName_ = std::move(*sibling);
    return true;
}

bool ioReplacement::commit() {
    done_ = true;
    if (writeName_ == target_ || std::rename(writeName_.c_str(), destination_.c_str()) == 0) {
        return true;
    }
    const int error = errno;
    unlink(writeName_.c_str());
    errno = error;
    return false;
}

ioReplacement::~ioReplacement() {
    if (done_ || writeName_.empty()) return;
    if (writeName_ != target_ || created_) unlink(writeName_.c_str());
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
