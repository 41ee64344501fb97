// delete: removes or recycles files. A problem with one of them is a warning, and the rest go on.
#include <unistd.h>

#include <climits>

#include "korvex/kpath.h"

#include "frame/handler.h"
#include "pathfs/name_patterns.h"
#include "pathfs/recycle_folder.h"

namespace {

constexpr const char* directoryDeletion = "KORVEX:DELETE:DirectoryDeletion";

/// The full names of the files and folders that a name or pattern stands for.
NameList matchesOf(const std::string& name) {
    const auto [typedFolder, pattern] = kpSeparatePathName(name);
    const std::string folder = kpTildeExpansion(typedFolder);
    const std::string start = kpIsAbsolutePath(folder) ? "" : kpGetCWDName();
    return entriesMatching(kpCombinePathName(start, folder), pattern);
}

void removeFile(const std::string& fullName, const std::string& typedName) {
    const bool removed = unlink(fullName.c_str()) == 0;
    kpSetFullnameChanged(removed ? fullName : typedName);
    if (!removed) {
        kaWarningMsgIdAndTxt("KORVEX:DELETE:Permission", "File not found or permission denied");
    }
}

void deleteNamed(const std::string& name, bool recycling) {
    if (name.size() >= PATH_MAX) {
        kaErrMsgIdAndTxt("KORVEX:DELETE:pathnameTooLong", "Pathname '%s' is too long.",
                         name.c_str());
    }
    if (ioIsFolder(name)) {
        return kaWarningMsgIdAndTxt(directoryDeletion,
                                    "'%s' is a directory.  Use rmdir to delete directories.",
                                    name.c_str());
    }

    const NameList matches = matchesOf(name);
    if (matches.empty() && name.find('*') == name.npos) {
        kaWarningMsgIdAndTxt("KORVEX:DELETE:FileNotFound", "File '%s' not found.", name.c_str());
    }
    for (const std::string& fullName : matches) {
        utLongjmpIfInterruptPending();
        if (ioIsFolder(fullName)) {
            kaWarningMsgIdAndTxt(directoryDeletion,
                                 "'%s' is a directory. Use rmdir to delete directories.",
                                 fullName.c_str());
        } else if (recycling) {
            recycleFile(fullName);
        } else {
            removeFile(fullName, name);
        }
    }
}

}  // namespace

void bnFullDeleteFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.minIn = 1, .maxIn = unlimited});
    const bool recycling = kaArray2String(callHandler(bnRecycleStateFcn, {})) == "on";
    if (recycling) prepareRecycleDirectory();
    for (const kaArray* argument : argumentsOf(nrhs, prhs)) {
        deleteNamed(stringArgument(argument), recycling);
    }
}
