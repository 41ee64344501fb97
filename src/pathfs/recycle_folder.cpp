#include "pathfs/recycle_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "korvex/io.h"
#include "korvex/kpath.h"

#include "frame/handler.h"
#include "pathfs/file_dates.h"
#include "pathfs/folder_trees.h"

namespace {

std::string recycleDirectory;
bool recycleDirectoryMade = false;

/// Whether `entry` is taken by anything but a folder of the user's own. Its name is easy to guess,
/// and in a place where others may have put something first.
bool isForeign(const ioFolder& parent, const std::string& entry) {
    const auto status = parent.entryStatus(entry);
    return status && (!S_ISDIR(status->st_mode) || status->st_uid != geteuid());
}

/// `name`, with the lowest number before its extension that it takes to be available.
std::string availableName(const std::string& name, std::predicate<std::string> auto isTaken) {
    std::size_t dot = kpFindFileExt(name);
    if (dot == name.npos || dot == 0) dot = name.size();
    std::string candidate = name;
    for (int number = 2; isTaken(candidate); ++number) {
        candidate = std::string(name).insert(dot, '_' + std::to_string(number));
    }
    return candidate;
}

/// The folder that the recycle folder goes in, and its name there. A name once made is kept while
/// it is a folder of the user's own; else a new one is formed in the temporary folder.
std::optional<std::pair<ioFolder, std::string>> placeOfRecycleDirectory() {
    if (recycleDirectoryMade) {
        const auto [parentName, entry] = kpSeparatePathName(recycleDirectory);
        auto parent = openMakingParents(std::string(parentName), 0777);
        if (!parent) return std::nullopt;
        if (!isForeign(*parent, std::string(entry))) {
            return std::pair{std::move(*parent), std::string(entry)};
        }
        recycleDirectoryMade = false;
    }
    const std::time_t now = std::time(nullptr);
    std::string name = "KORVEX_Files_" + fileDateText(*std::localtime(&now));
    std::ranges::replace_if(
        name, [](char c) { return c == ':' || c == ' '; }, '_');
    const char* temporary = std::getenv("TMP");
    const std::string parentName = kpFullPath(temporary ? temporary : "").value_or("/tmp");
    auto parent = openMakingParents(parentName, 0777);
    const int error = errno;
    if (parent) {
        name = availableName(name,
                             [&](const std::string& taken) { return isForeign(*parent, taken); });
    }
    recycleDirectory = kpCombinePathName(parentName, name);
    if (!parent) {
        errno = error;
        return std::nullopt;
    }
    return std::pair{std::move(*parent), std::move(name)};
}

/// The folder `entry` of `parent`, made private where it is new, if it is a folder of the user's
/// own and no link to one.
std::optional<ioFolder> openOwnFolder(const ioFolder& parent, const std::string& entry) {
    const bool made = parent.makeFolder(entry, S_IRWXU);
    if (!made && errno != EEXIST) return std::nullopt;
    auto folder = parent.openFolder(entry);
    const auto status = folder ? folder->status() : std::nullopt;
    if (!status) return std::nullopt;
    if (status->st_uid != geteuid()) {
        errno = EPERM;  // Another user has put a folder of theirs there meanwhile.
        return std::nullopt;
    }
    // The umask may have given others rights, or taken the user's own.
    if (made && !folder->changeOwnMode([](const struct stat&) { return S_IRWXU; })) {
        return std::nullopt;
    }
    return folder;
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

}  // namespace

RecycleFolder prepareRecycleDirectory() {
    RecycleFolder recycle;
    if (auto place = placeOfRecycleDirectory()) {
        recycle.folder = openOwnFolder(place->first, place->second);
    }
    if (recycle.folder) {
        recycleDirectoryMade = true;
    } else {
        recycle.failure = failureText(recycleDirectory, errno);
        kaWarningMsgIdAndTxt("KORVEX:DELETE:RecycleDirFailure",
                             "Error Creating recycle directory: %s.",
                             firstLine(recycle.failure).c_str());
    }
    return recycle;
}

void recycleFile(const RecycleFolder& recycle, const ioFolder& folder, const std::string& entry,
                 const std::string& fullName) {
    std::string failure = recycle.failure;
    if (recycle.folder) {
        const std::string target = availableName(entry, [&](const std::string& name) {
            return recycle.folder->entryStatus(name).has_value();
        });
        failure = moveTree(folder, entry, fullName, *recycle.folder, target,
                           kpCombinePathName(recycleDirectory, target));
    }
    if (!failure.empty()) {
        kaWarningMsgIdAndTxt("KORVEX:RECYCLE:MoveFileFailure", "Move file failure: %s.",
                             firstLine(failure).c_str());
    }
}
