/*
 * Checks data file names, searches for them and reports why one could not be opened. The functions
 * keep no state and do not call one another, so the order of the steps is the caller's.
 */
#include "workspace/file_names.h"

#include <cerrno>
#include <cstring>

#include "korvex/interpreter.h"
#include "korvex/io.h"
#include "korvex/kpath.h"

#include "frame/handler.h"

bool hasWkdExtension(std::string_view name) {
    return name.ends_with(wkdExtension);
}

// A name of exactly kpMaxPathLength bytes still passes.
void checkFileNameLength(std::string_view name) {
    if (name.size() > kpMaxPathLength) ioErrorMsg(IoMessage::FileNameTooLong);
}

std::optional<std::string> findDataFile(std::string_view name, bool mustBeReadable) {
    kpRefreshAllDirectories();
    const auto caller = inGetCurrentKFrameFileLine();
    return kpFindFirstFileVisibleToFile(
        caller ? caller->file : "",
        {.name = name, .extensions = {"", wkdExtension}, .mustBeReadable = mustBeReadable});
}

void reportOpenFailure(const std::string& name, const std::string& prefix, const char* verb,
                       int error) {
    const char initial = static_cast<char>(vlu_toupper(verb[0]));
    // The verb must not be empty: "read" gives R and the rest from verb + 1, hence
    // couldNotReadFile.
    std::string mnemonic = utSprintf("couldNot%c%sFile", initial, verb + 1);
    const char* reason = svXlate(std::strerror(error));
    // These two causes replace both the identifier and the system's text; the others keep what
    // strerror says.
    if (error == EACCES) {
        mnemonic = "permissionDenied";
        reason = "permission denied";
    } else if (error == EMFILE) {
        mnemonic = "tooManyOpen";
        reason = "too many files open";
    }
    kaErrMsgIdAndTxt((prefix + mnemonic).c_str(), "Unable to %s file %s: %s.", verb,
                     name.empty() ? defaultFileName : name.c_str(), reason);
}
