/*
 * Collects variables as StoredVariable records, either from a live workspace or from the directory
 * of a data file, so that callers can treat both alike. A file is found and opened while its
 * storage is constructed, and failure there raises an error, while the directory is read later, in
 * variables(). Workspace records carry the value itself, whereas file records carry the saved byte
 * count and leave the value unset.
 */
#include "workspace/var_storage.h"

#include <cerrno>

#include "korvex/io.h"
#include "korvex/kpath.h"

#include "workspace/file_names.h"

namespace {

// Relies on kaErrMsgIdAndTxt not returning: found is dereferenced right after its check, and the
// last call ends the function without a return.
wkdHandle openListedFile(const std::string& fileName) {
    if (fileName.empty()) {
        kaErrMsgIdAndTxt("KORVEX:whos:fileNameIsEmpy", "File name wasn't provided.");
    }
    const std::string extended = ioAddFilenameExt(fileName, wkdExtension);
    const bool isFolder = ioIsFolder(extended);
    // The search may return an unreadable file, so that this case is reported below as a denied
    // permission and not as a missing file.
    const auto found = !isFolder && ioIsFileReadable(extended)
                           ? extended
                           : findDataFile(fileName, /*mustBeReadable=*/false);
    if (!found) {
        kaErrMsgIdAndTxt("KORVEX:whos:fileIsNotThere", "Could not find %s.", extended.c_str());
    }

    if (wkdHandle file = wkdOpen(*found, "r")) return file;
    // errno still belongs to wkdOpen here, so no other call may come between the two.
    if (errno == EACCES) {
        kaErrMsgIdAndTxt("KORVEX:whos:permissionDenied", "Could not open %s. Permission denied.",
                         extended.c_str());
    }
    if (isFolder) {
        kaErrMsgIdAndTxt("KORVEX:whos:isADirectory", "Could not open %s. It is a directory.",
                         fileName.c_str());
    }
    kaErrMsgIdAndTxt("KORVEX:whos:notValidWkdFile", "Could not open %s as a valid WKD-file.",
                     extended.c_str());
}

}  // namespace

std::vector<StoredVariable> VarTypeMemory::variables() {
    std::vector<StoredVariable> found;
    for (const auto& [name, value, nestingFunction, level] : inGetSeqVarPtrs(workspace_)) {
        found.push_back({.identity = {name, nestingFunction, level},
                         .kind = kaGetVariableKind(value),
                         .shape = wkdShapeOf(value),
                         .value = ArrayPtr(kaCreateSharedDataCopy(value))});
    }
    return found;
}

VarTypeFile::VarTypeFile(const std::string& fileName, bool globalOnly)
    : file_(openListedFile(fileName)), globalOnly_(globalOnly) {}

std::vector<StoredVariable> VarTypeFile::variables() {
    const wkdDirectory directory = wkdGetDir(*file_);
    std::vector<StoredVariable> found;
    for (const wkdVariableInfo& entry : directory.variables) {
        // Tested first, so a variable that is too large gets its warning even if globalOnly_ would
        // leave it out.
        if (entry.tooLarge) {
            kaWarningMsgIdAndTxt("KORVEX:whos:VariableTooBigForArch",
                                 "Variable '%s' too large for architecture.\nSkipping...",
                                 entry.name.c_str());
        } else if (entry.global || !globalOnly_) {
            found.push_back({.identity = {entry.name},
                             .kind = entry.global ? VariableKind::Global : VariableKind::Local,
                             .shape = entry.shape,
                             .savedBytes = entry.bytes});
        }
    }
    // Damage does not discard the entries read so far; they are returned after the warning.
    if (!directory.complete) {
        kaWarningMsgIdAndTxt(
            "KORVEX:whos:UnableToRead",
            "Unable to read some of the variables due to unknown WKD-file error.\n");
    }
    return found;
}
