// File status, folder lists and opening by name.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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
