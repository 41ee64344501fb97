#include <dlfcn.h>

#include <filesystem>

#include "korvex/services.h"

/// Every module that has this pair shows it in `version -modules`.
extern "C" const char* const libkorvexhost_version = KORVEX_VERSION;
extern "C" const char* const libkorvexhost_build_date = KORVEX_BUILD_DATE;

namespace {

std::string findRoot() {
    Dl_info module{};
    dladdr(&libkorvexhost_version, &module);
    std::error_code ignored;
    return std::filesystem::canonical(module.dli_fname, ignored).parent_path().parent_path();
}

// Found at load: the loader's name for this module may be relative to the first current folder.
const std::string root = findRoot();

}  // namespace

const std::string& svKorvexRoot() {
    return root;
}

std::string svGetBinArchDir() {
    return root + "/bin";
}

const char* svKorvexVersion() noexcept {
    return libkorvexhost_version;
}

const char* svKorvexRelease() noexcept {
    static const std::string release = [] {
        const std::string version = svKorvexVersion();
        return version.substr(0, version.rfind('.'));
    }();
    return release.c_str();
}

const char* svKorvexDescription() noexcept {
    return "KORVEX built-in functions on the small host";
}

const char* svKorvexImageDate() noexcept {
    return libkorvexhost_build_date;
}

const char* svGetJreSignature() noexcept {
    return "This host has no Java runtime.";
}

bool svIsStudentMode() noexcept {
    return false;
}

kaArray* svAllPlxExtensions() {
    ArrayPtr extensions(kaCreateStructMatrix(1, 1, {}));
    kaSetField(extensions.get(), 0, "ext", kaCreateString("plxa64"));
    kaSetField(extensions.get(), 0, "arch", kaCreateString("nixam64"));
    return extensions.release();
}
