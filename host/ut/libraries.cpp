#include <dlfcn.h>

#include <memory>

#include "korvex/ut.h"

std::optional<std::string> utFindTextInLibrary(const std::string& path,
                                               const std::string& variable) {
    const std::unique_ptr<void, int (*)(void*)> library(
        dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD), dlclose);
    if (!library) return std::nullopt;

    // A symbol of that name may as well be a function or an array. Only a pointer into a loaded
    // module is followed.
    const auto* text = static_cast<const char* const*>(dlsym(library.get(), variable.c_str()));
    Dl_info module{};
    if (!text || !dladdr(*text, &module)) return std::nullopt;
    return *text;
}
