#include <cstdlib>
#include <cstring>
#include <fstream>

#include "korvex/services.h"

namespace {

std::string preferencesFile() {
    if (const char* named = std::getenv("KORVEX_PREFERENCES")) return named;
    const char* home = std::getenv("HOME");
    return home ? std::string(home) + "/.config/korvex/preferences" : std::string();
}

}  // namespace

std::optional<std::string> svGetPref(std::string_view key) {
    const std::string prefix = std::string(key) + '=';
    std::ifstream file(preferencesFile());
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with(prefix)) return line.substr(prefix.size());
    }
    return std::nullopt;
}

const char* svXlate(const char* text) noexcept {
    return text;
}

const char* svXlateSafe(const char* text) noexcept {
    return svXlate(text);
}

const char* svGetDefaultCharacterSet() noexcept {
    return "UTF-8";
}

std::string svLookInSubdirectory() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* locale = std::getenv(variable);
        if (!locale || !*locale) continue;
        const std::size_t letters = std::strspn(locale, "abcdefghijklmnopqrstuvwxyz");
        return letters == 0 ? "en" : std::string(locale, letters);
    }
    return "en";
}
