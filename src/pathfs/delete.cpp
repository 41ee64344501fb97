// delete: removes or recycles files. A problem with one of them is a warning, and the rest go on.
#include <climits>

#include "korvex/kpath.h"

#include "frame/handler.h"
#include "pathfs/name_patterns.h"
#include "pathfs/recycle_folder.h"

namespace {

constexpr const char* directoryDeletion = "KORVEX:DELETE:DirectoryDeletion";

/// The folder of a name or pattern, opened once, and the entries of it that match.
FolderMatches matchesOf(const std::string& name) {
    const auto [typedFolder, pattern] = kpSeparatePathName(name);
    if (pattern.empty()) return {};
    const std::string folder = kpTildeExpansion(typedFolder);
    const std::string start = kpIsAbsolutePath(folder) ? "" : kpGetCWDName();
    const std::string full = kpCombinePathName(kpCombinePathName(start, folder), pattern);
    return openMatches({.text = full, .typedFrom = full.size() - pattern.size()});
}

void removeFile(const ioFolder& folder, const std::string& entry, const std::string& fullName,
                const std::string& typedName) {
    const bool removed = folder.removeFile(entry);
    kpSetFullnameChanged(removed ? fullName : typedName);
    if (!removed) {
        kaWarningMsgIdAndTxt("KORVEX:DELETE:Permission", "File not found or permission denied");
    }
}

void deleteNamed(const std::string& name, const std::optional<RecycleFolder>& recycle) {
    if (name.size() >= PATH_MAX) {
        kaErrMsgIdAndTxt("KORVEX:DELETE:pathnameTooLong", "Pathname '%s' is too long.",
                         name.c_str());
    }
    if (ioIsFolder(name)) {
        return kaWarningMsgIdAndTxt(directoryDeletion,
                                    "'%s' is a directory.  Use rmdir to delete directories.",
                                    name.c_str());
    }

    // The folder is opened once, so that the files go from it even when its name leads
    // elsewhere by the time they do.
    const FolderMatches matches = matchesOf(name);
    if (matches.entries.empty() && name.find('*') == name.npos) {
        kaWarningMsgIdAndTxt("KORVEX:DELETE:FileNotFound", "File '%s' not found.", name.c_str());
    }
    for (const std::string& entry : matches.entries) {
        utLongjmpIfInterruptPending();
        const std::string fullName = matches.fullName(entry);
        if (ioIsFolder(fullName)) {
            kaWarningMsgIdAndTxt(directoryDeletion,
                                 "'%s' is a directory. Use rmdir to delete directories.",
                                 fullName.c_str());
        } else if (recycle) {
            recycleFile(*recycle, *matches.folder, entry, fullName);
        } else {
            removeFile(*matches.folder, entry, fullName, name);
        }
    }
}

}  // namespace

void bnFullDeleteFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.minIn = 1, .maxIn = unlimited});
    std::optional<RecycleFolder> recycle;
    if (kaArray2String(callHandler(bnRecycleStateFcn, {})) == "on") {
        recycle = prepareRecycleDirectory();
    }
    for (const kaArray* argument : argumentsOf(nrhs, prhs)) {
        deleteNamed(stringArgument(argument), recycle);
    }
}
