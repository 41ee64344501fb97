// Taking file names apart and putting them together.

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "korvex/kpath.h"

#include "kpath/folders.h"

namespace korvex::kpath {

// "/a//b/" gives "a" and "b". The pieces are views, so the text must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0; start < text.size();) {
        // The minimum turns npos into the end of the text. Otherwise `end + 1` would wrap to 0 and
        // the loop would start over.
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

namespace {

/// The home folder of a user, or of this process's user for an empty name. Null if there is none.
const char* homeFolder(const std::string& user) {
    // HOME counts only for an empty name and only if it is not empty itself. Otherwise the
    // system's user database decides.
    if (const char* home = std::getenv("HOME"); user.empty() && home && *home) return home;
    if (!isWholeName(user)) return nullptr;
    const passwd* account = user.empty() ? getpwuid(getuid()) : getpwnam(user.c_str());
    // The result may point to storage that the next lookup overwrites, so callers must copy it at
    // once.
    return account && *account->pw_dir ? account->pw_dir : nullptr;
}

}  // namespace
}  // namespace korvex::kpath

using namespace korvex::kpath;

kpPathParts kpSeparatePathName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == path.npos) return {"", std::string(path)};
    // Drops the whole run of slashes: "/a//b" gives "/a" and "b". If nothing else comes before the
    // name, as in "/b", the folder is "/".
    const std::size_t last = path.find_last_not_of('/', slash);
    return {std::string(last == path.npos ? "/" : path.substr(0, last + 1)),
            std::string(path.substr(slash + 1))};
}

// An empty folder leaves the name as it is, so an absolute one stays absolute. Otherwise "/a/" and
// "//b" give "/a/b", and an empty name adds no slash.
std::string kpCombinePathName(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!folder.empty() && !name.empty()) {
        name.remove_prefix(std::min(name.find_first_not_of('/'), name.size()));
        if (!folder.ends_with('/')) path += '/';
    }
    path += name;
    return path;
}

bool kpIsAbsolutePath(std::string_view path) {
    return path.starts_with('/');
}

// A dot counts only behind the last slash, so "a.b/c" has no extension, while all of ".profile" is
// one.
std::size_t kpFindFileExt(std::string_view path) {
    const std::size_t last = path.find_last_of("./");
    return last != path.npos && path[last] == '.' ? last : path.npos;
}

// Without an extension npos takes the whole path, and the new one is appended. It must bring its
// own dot.
std::string kpChangeFileExtension(std::string_view path, std::string_view extension) {
    return std::string(path.substr(0, kpFindFileExt(path))).append(extension);
}

std::string kpTildeExpansion(std::string_view path) {
    if (!path.starts_with('~')) return std::string(path);
    const std::size_t end = std::min(path.find('/'), path.size());
    const char* home = homeFolder(std::string(path.substr(1, end - 1)));
    // For "~user/x" the end is 5, which leaves "/x" to be joined to the home folder. A user
    // without one leaves the path unchanged.
    return home ? kpCombinePathName(home, path.substr(end)) : std::string(path);
}

// Works on the text alone, so the path need not exist. From "/w", "a/./b//../c" gives
// "/w/a/b/../c": ".." stays, because what it means depends on links.
std::optional<std::string> kpFullPath(std::string_view path) {
    if (path.empty()) return std::nullopt;
    std::string full = kpIsAbsolutePath(path) ? "/" : kpGetCWDName();
    if (full.empty()) return std::nullopt;
    for (const std::string_view component : split(path, '/')) {
        if (component == ".") continue;
        if (!full.ends_with('/')) full += '/';
        full += component;
    }
    return full;
}

std::optional<CodeFileKind> kpCodeFileKind(std::string_view path) {
    for (const auto& [extension, kind] : kpCodeExtensions) {
        if (path.ends_with(extension)) return kind;
    }
    return std::nullopt;
}

std::string kpQualifiedName(std::string_view path) {
    const auto components = split(path, '/');
    if (components.empty()) return std::string(path);
    // Goes back over the unbroken run of marked folders before the last component. The first plain
    // folder ends it.
    auto first = components.end() - 1;
    while (first != components.begin() && hasMarker(first[-1])) --first;

    std::string name;
    for (auto component = first; component != components.end(); ++component) {
        if (component != first) {
            // The folder before decides the separator: a file f in class c of package p gives
            // "p.c/f".
            name += component[-1].starts_with(KPathConstants::classMarker) ? '/' : '.';
        }
        name += component->substr(hasMarker(*component) ? 1 : 0);
    }
    return name;
}
