// The default save level of the stdio mode, and the numbered command that sets it.

#include "workspace/save_level.h"

#include <cstdlib>

#include "frame/handler.h"
#include "frame/registration.h"
#include "workspace/file_names.h"

namespace {

constexpr std::string_view commandName = "102";
constinit int stdioLevel = 1;

}  // namespace

int defaultSaveLevel() {
    return stdioLevel;
}

// A null mode or one other than stdio is ignored without an error. The level is not checked here;
// `makeSaver` compares it with 1 only, so any other value lets the version in the options count.
KORVEX_EXPORT void inSetDefaultSaveLevel(const char* mode, int level) {
    if (mode && std::string_view(mode) == stdioName) stdioLevel = level;
}

static void bnSetDefaultSaveLevelFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.minIn = 2, .maxIn = 2});
    const int level = kaGetScalarInt(prhs[1]);
    if (level != 1 && level != 2) {
        kaErrMsgIdAndTxt("KORVEX:DefaultSave:InvalidWKDFileLevel",
                         "Invalid WKD-file level (must be 1 or 2)");
    }
    // The conversion can yield nothing, so that case is ruled out before `*mode` is read.
    const auto mode = kaArray2String(prhs[0]);
    if (!mode) {
        kaErrMsgIdAndTxt("KORVEX:DefaultSave:SaveModeMustBeString",
                         "Second argument must be a string specifying save mode");
    }
    if (*mode != stdioName) {
        kaErrMsgIdAndTxt("KORVEX:DefaultSave:InvalidSaveMode", "Save mode must be 'stdio'");
    }
    // Both arguments have passed by now, so a rejected call leaves the old level in force. In the
    // message level 1 gives version 4 and level 2 gives version 5.
    inSetDefaultSaveLevel(mode->c_str(), level);
    utPrintf(
        "Default WKD-file level for SAVE in %s mode set to level %d \n(KORVEX %d compatible).\n",
        mode->c_str(), level, level + 3);
}

/// The host's record of the command, from its registration until exit.
KORVEX_EXPORT const svFeature* registerSetDefaultSaveLevel;
constinit const svFeature* registerSetDefaultSaveLevel = nullptr;

KORVEX_EXPORT int init_registerSetDefaultSaveLevel(int) {
    static constinit bool begun = false;
    // The flag is raised before registering, so a repeated call returns 1 without registering the
    // command twice.
    if (std::exchange(begun, true)) return 1;
    svRegisterFeature(commandName, 1, nullptr, bnSetDefaultSaveLevelFcn);
    // The entry can be looked up only after the registration above has made it.
    registerSetDefaultSaveLevel = svFindFeatureEntry(commandName);
    std::atexit([] { registerSetDefaultSaveLevel = nullptr; });
    return 1;
}

void registerSaveLevelCommand() {
    init_registerSetDefaultSaveLevel(1);
}
