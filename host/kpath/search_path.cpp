// The state: the folders of the search path, the current folder and the count of changes.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "korvex/kpath.h"

#include "kpath/folders.h"

namespace fs = std::filesystem;

namespace korvex::kpath {

std::string resolvedName(std::string_view name) {
    const auto full = kpFullPath(name);
    // The system would resolve only what comes before a NUL, which may be another file, so such
    // names give an empty result.
    if (!full || !isWholeName(name) || full->size() > kpMaxPathLength) return {};
    std::error_code ignored;
    return fs::weakly_canonical(*full, ignored).string();
}

DirType subfolderType(DirType parent, std::string_view name) {
    // A folder below a private or unknown one has no kind. Within a class only the private folder
    // has one, so a package there is unknown.
    if (parent == DirType::Unknown || parent == DirType::Private) return DirType::Unknown;
    if (name == KPathConstants::privateFolder) return DirType::Private;
    if (parent == DirType::Class || !hasMarker(name)) return DirType::Unknown;
    return name[0] == KPathConstants::classMarker ? DirType::Class : DirType::Package;
}

namespace {

// A value other than the one seen before tells callers that earlier lookups may no longer hold.
std::uint64_t generation = 1;

bool insertFolder(std::vector<std::string>& folders, std::string_view name, PathEnd end) {
    std::string folder = resolvedName(kpTildeExpansion(name));
    // An unresolved name is empty here, which is no folder either, so it is refused before the
    // list is touched.
    if (std::error_code ignored; !fs::is_directory(folder, ignored)) return false;
    // Names are stored resolved, so equal text means the same folder. Erasing first moves a folder
    // that is already listed instead of repeating it.
    std::erase(folders, folder);
    folders.insert(end == PathEnd::Front ? folders.begin() : folders.end(), std::move(folder));
    return true;
}

std::vector<std::string> initialFolders() {
    const char* setting = std::getenv("KORVEX_PATH");
    const auto names = split(setting ? setting : "", ':');
    std::vector<std::string> folders;
    // From the back, so that a folder listed twice keeps its first place.
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        // "a:b:a" goes through {a} and {b, a} to {a, b}.
        insertFolder(folders, *name, PathEnd::Front);
    }
    return folders;
}

// Made on first use, so later changes to KORVEX_PATH have no effect.
std::vector<std::string>& pathFolders() {
    static std::vector<std::string> folders = initialFolders();
    return folders;
}

}  // namespace
}  // namespace korvex::kpath

using namespace korvex::kpath;

// Empty if the system cannot tell, which callers must check for.
std::string kpGetCWDName() {
    std::error_code ignored;
    return fs::current_path(ignored).string();
}

// Gives the system's message on failure and no value on success. The count goes up only once the
// folder has changed.
std::optional<std::string> kpSetCWDName(std::string_view folder) {
    pathFolders();  // Relative names in KORVEX_PATH are meant from where the program started.
    if (!isWholeName(folder)) return std::strerror(ENOENT);
    if (chdir(std::string(folder).c_str()) != 0) return std::strerror(errno);
    ++generation;
    return std::nullopt;
}

const std::vector<std::string>& kpGetPathDirs() {
    return pathFolders();
}

std::vector<kpDir> kpGetSearchDirs() {
    const std::string current = kpGetCWDName();
    std::vector<kpDir> dirs;
    if (!current.empty()) dirs.push_back({current, DirType::Current});
    for (const std::string& folder : pathFolders()) {
        // The current folder comes first and is not repeated, even if it is on the path as well.
        if (folder != current) dirs.push_back({folder, DirType::OnPath});
    }
    return dirs;
}

// Adding a folder that is already listed counts as a change too, since its place may differ.
bool kpAddDir(std::string_view folder, PathEnd end) {
    if (!insertFolder(pathFolders(), folder, end)) return false;
    ++generation;
    return true;
}

bool kpRemoveDir(std::string_view folder) {
    // Resolved as on insertion, so a folder can also be removed by the name of a link to it.
    if (std::erase(pathFolders(), resolvedName(folder)) == 0) return false;
    ++generation;
    return true;
}

// A folder that is both on the path and current is reported as on the path.
kpDir kpFindDirFullName(std::string_view folder) {
    const std::string resolved = resolvedName(folder);
    if (resolved.empty()) return {std::string(folder), DirType::Unknown};
    if (std::ranges::count(pathFolders(), resolved) != 0) return {resolved, DirType::OnPath};
    if (resolved == kpGetCWDName()) return {resolved, DirType::Current};

    const std::string full = kpFullPath(folder).value_or(resolved);
    const auto [parent, name] = kpSeparatePathName(full);
    if (!hasMarker(name) && name != KPathConstants::privateFolder) return {full, DirType::Unknown};
    // The kind depends on the parents: a class in a package in a folder on the path is found by
    // going up to that folder, then deriving package and class on the way back. Each step drops a
    // component, and a folder without a marker that is not private ends the climb.
    return {full, subfolderType(kpFindDirFullName(parent).type, name)};
}

kpDir kpGetParentDir(const kpDir& dir) {
    kpDir parent = kpFindDirFullName(kpSeparatePathName(dir.name).folder);
    // Here the current folder takes precedence over the path, the reverse of kpFindDirFullName.
    if (parent.name == kpGetCWDName()) parent.type = DirType::Current;
    return parent;
}

std::uint64_t kpGeneration() {
    return generation;
}

void kpSetFullnameChanged(std::string_view fullName) {
    // Writing data files in a loop must not make every function be looked up again.
    std::error_code ignored;
    // Only an existing regular file without a code extension is ignored. A removed file or a
    // folder still counts as a change.
    if (kpCodeFileKind(fullName) || !fs::is_regular_file(fullName, ignored)) ++generation;
}

// The list of folders stays as it is, and KORVEX_PATH is not read again.
void kpRefreshAllDirectories() {
    ++generation;
}
