#include "pathfs/recycle_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "korvex/io.h"
#include "korvex/kpath.h"

#include "frame/handler.h"
#include "pathfs/file_dates.h"
#include "pathfs/shell_commands.h"

namespace {

std::string recycleDirectory;
bool recycleDirectoryMade = false;

/// Whether the name is taken by anything but a folder of the user's own. It is easy to guess, and
/// in a place where others may have put something first.
bool isForeign(const std::string& name) {
    struct stat status {};
    return lstat(name.c_str(), &status) == 0 &&
           (!S_ISDIR(status.st_mode) || status.st_uid != geteuid());
}

/// `name`, with the lowest number before its extension that it takes to be available.
std::string availableName(const std::string& name, std::predicate<std::string> auto isTaken) {
    std::size_t dot = kpFindFileExt(name);
    if (dot == name.npos || dot == 0 || name[dot - 1] == '/') dot = name.size();
    std::string candidate = name;
    for (int number = 2; isTaken(candidate); ++number) {
        candidate = std::string(name).insert(dot, '_' + std::to_string(number));
    }
    return candidate;
}

std::string newRecycleDirectoryName() {
    const std::time_t now = std::time(nullptr);
    std::string name = "KORVEX_Files_" + fileDateText(*std::localtime(&now));
    std::ranges::replace_if(
        name, [](char c) { return c == ':' || c == ' '; }, '_');
    const char* temporary = std::getenv("TMP");
    const std::string parent = kpFullPath(temporary ? temporary : "").value_or("/tmp");
    return availableName(kpCombinePathName(parent, name), isForeign);
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

std::optional<std::string> failureOfMove(const std::string& fullName) {
    if (isForeign(recycleDirectory)) return recycleDirectory + " is not a folder of yours";
    const std::string target =
        availableName(kpCombinePathName(recycleDirectory, kpSeparatePathName(fullName).name),
                      [](const std::string& name) { return ioGetLinkStatus(name).has_value(); });
    return failureOfCommand(R"(\mv -f --)" + shellOperand(fullName) + shellOperand(target));
}

}  // namespace

void prepareRecycleDirectory() {
    if (isForeign(recycleDirectory)) recycleDirectoryMade = false;
    if (!recycleDirectoryMade) recycleDirectory = newRecycleDirectoryName();
    if (const auto failure =
            failureOfCommand(R"(\mkdir -p -m 700)" + shellOperand(recycleDirectory))) {
        kaWarningMsgIdAndTxt("KORVEX:DELETE:RecycleDirFailure",
                             "Error Creating recycle directory: %s.", firstLine(*failure).c_str());
    } else {
        recycleDirectoryMade = true;
    }
}

void recycleFile(const std::string& fullName) {
    if (const auto failure = failureOfMove(fullName)) {
        kaWarningMsgIdAndTxt("KORVEX:RECYCLE:MoveFileFailure", "Move file failure: %s.",
                             firstLine(*failure).c_str());
    }
}
