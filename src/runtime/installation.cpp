// Facts about the installation: version, computer, plxext, rootdirectory, isstudentedition and
// namelengthmax.
#include <dlfcn.h>
#include <link.h>

#include <memory>
#include <vector>

#include "frame/handler.h"

namespace {

/// The text that a module exports as `<base name>_<suffix>`; "libvl" may be left off the name.
std::optional<std::string> moduleText(const std::string& path, const char* suffix) {
    constexpr std::string_view ownPrefix = "libvl";
    // Without a slash `rfind` gives npos, and adding 1 wraps it to 0, so the whole path is taken
    // as the file name.
    const std::string file = path.substr(path.rfind('/') + 1);
    // Cuts at the first dot, which also removes version numbers: "/lib/libvlcore.so.1" with
    // "version" gives "libvlcore_version".
    const std::string variable = file.substr(0, file.find('.')) + '_' + suffix;
    auto text = utFindTextInLibrary(path, variable);
    // The full name is tried first; only when it is not found is "core_version" looked up in the
    // same module.
    if (text || !variable.starts_with(ownPrefix)) return text;
    return utFindTextInLibrary(path, variable.substr(ownPrefix.size()));
}

void printModules() {
    // A null file name opens the running program itself, whose link map heads the list of loaded
    // modules. The pointer closes the handle on every return, and does not call dlclose if the
    // open failed.
    const std::unique_ptr<void, int (*)(void*)> program(dlopen(nullptr, RTLD_LAZY), dlclose);
    const link_map* first = nullptr;
    if (!program) {
        utPuts("dlopen failed for main executable.\n");
        return;
    }
    if (dlinfo(program.get(), RTLD_DI_LINKMAP, &first) != 0) {
        utPuts("dlinfo failed.\n");
        return;
    }

    std::vector<std::string> paths;
    std::size_t width = 0;
    // Starts at the second entry, since the first is the program itself. All paths are collected
    // before printing, because the column width is that of the longest.
    for (const link_map* module = first->l_next; module; module = module->l_next) {
        width = std::max(width, paths.emplace_back(module->l_name).size());
    }
    for (const std::string& path : paths) {
        utPrintf("%-*s", static_cast<int>(width), path.c_str());
        if (const auto version = moduleText(path, "version")) utPrintf("\t%s", version->c_str());
        if (const auto date = moduleText(path, "build_date")) utPrintf(" (%s)", date->c_str());
        utPuts("\n");
    }
}

// Options are matched exactly, including case. "-modules" is the one that passes the final test:
// it prints the list and then still returns the plain version, so the caller always has a text.
const char* versionText(std::string_view option) {
    if (option == "-release") return svKorvexRelease();
    if (option == "-description") return svKorvexDescription();
    if (option == "-date") return svKorvexImageDate();
    if (option == "-java") return svGetJreSignature();
    if (option != "-modules") {
        kaErrMsgIdAndTxt("KORVEX:version:InvalidOption",
                         "Invalid option passed to 'version' command");
    }
    printModules();
    return svKorvexVersion();
}

}  // namespace

void bnVersionFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 2, .maxIn = 1});
    // An argument that cannot be read as text counts as no option and gives the plain version.
    const auto option = nrhs == 1 ? kaArray2String(prhs[0]) : std::nullopt;
    plhs[0] = kaCreateString(option ? versionText(*option) : svKorvexVersion());
    // The date is a second output of the plain call only; with an option, the first output alone
    // is filled in.
    if (nlhs == 2 && nrhs == 0) plhs[1] = kaCreateString(svKorvexImageDate());
}

void bnComputerTypeFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 3, .maxIn = 1});
    if (nrhs == 0) {
        // Without an argument up to three facts are returned, and the second and third are made
        // only on request.
        plhs[0] = kaCreateString("NIXAM64");
        if (nlhs >= 2) {
            plhs[1] = kaCreateDoubleScalar(static_cast<double>(kaGetMaxNumberOfElements()));
        }
        if (nlhs == 3) plhs[2] = kaCreateString("L");
        return;
    }
    const auto word = kaArray2String(prhs[0]);
    // An argument without text differs from both words, so it is refused here too. The comparison
    // is exact, and "ARCH" is an error.
    if (word != "arch" && word != "wordsize") kaErrMsg(HostMessage::InvalidOption);
    // The earlier check allowed three outputs for the plain call; a query by word has a single
    // answer.
    if (nlhs > 1) kaErrMsg(HostMessage::TooManyOutputs);
    plhs[0] = kaCreateString(word == "arch" ? "nixam64" : "64");
}

void bnPlxExtension(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    constexpr const char* extension = "plxa64";
    checkCounts(nlhs, nrhs, {.maxOut = 1, .maxIn = 1});
    // "all" is accepted in any case and is the only input allowed; it returns the whole set of
    // extensions, even when no output was asked for.
    if (nrhs == 1) {
        if (!utEqualsIgnoringCase(kaArray2String(prhs[0]).value_or(""), "all")) {
            kaErrMsgIdAndTxt("KORVEX:plxext:inputType", "Input must be 'all'.");
        }
        plhs[0] = svAllPlxExtensions();
    } else if (nlhs == 1) {
        plhs[0] = kaCreateString(extension);
    } else {
        // A bare call prints the extension to the command window and leaves no output value.
        utPrintf("\n%s\n\n", extension);
    }
}

void bnRootDirectoryFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray*[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1});
    plhs[0] = kaCreateString(svKorvexRoot());
}

void bnIsStudentEditionFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray*[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1});
    plhs[0] = kaCreateLogicalScalar(svIsStudentMode());
}

void bnNameLengthMaxFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray*[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1});
    plhs[0] = kaCreateDoubleScalar(63);
}
