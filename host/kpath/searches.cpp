// Finding folders and files among those that the search path knows.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "korvex/kpath.h"
#include "korvex/unicode.h"

#include "kpath/folders.h"

namespace fs = std::filesystem;

namespace korvex::kpath {
namespace {

bool sameName(std::string_view a, std::string_view b, PathCase letterCase) {
    return letterCase == PathCase::Exact ? a == b : utEqualsIgnoringCase(a, b);
}

bool isFolder(const std::string& name) {
    std::error_code ignored;
    // The error_code overload keeps this from throwing: a missing or unreachable path counts as no
    // folder.
    return fs::is_directory(name, ignored);
}

/// The entries of a folder in byte order; none if it cannot be read.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened gives the end iterator at once, and a failed increment turns
    // into it too, so an error midway leaves the names read so far.
    for (fs::directory_iterator entry(folder, error), end; entry != end; entry.increment(error)) {
        names.push_back(entry->path().filename().string());
    }
    // The system lists entries in no fixed order; sorting makes the first match of a search
    // repeatable.
    std::ranges::sort(names);
    return names;
}

/// Appends a folder and the package, class and private folders in it. `seen` also ends link cycles.
void appendTree(const kpDir& dir, std::vector<kpDir>& dirs, std::set<std::string>& seen) {
    // The key is the resolved name, so a folder reached by two paths is listed once, under the
    // path that came first.
    if (!seen.insert(resolvedName(dir.name)).second) return;
    dirs.push_back(dir);
    for (const std::string& name : entriesOf(dir.name)) {
        const kpDir inner{kpCombinePathName(dir.name, name), subfolderType(dir.type, name)};
        // The type is tested first because it needs only the name, which spares a look at the disk
        // for ordinary files and subfolders.
        if (inner.type != DirType::Unknown && isFolder(inner.name)) appendTree(inner, dirs, seen);
    }
}

std::vector<kpDir> knownDirs() {
    std::vector<kpDir> dirs;
    std::set<std::string> seen;
    // One `seen` serves all roots. A root that lies inside an earlier root's tree keeps its
    // earlier place in the order.
    for (const kpDir& root : kpGetSearchDirs()) appendTree(root, dirs, seen);
    return dirs;
}

bool isNamed(const kpDir& dir, std::string_view name, PathCase letterCase) {
    if (sameName(kpQualifiedName(dir.name), name, letterCase)) return true;
    // Otherwise the last parts of the path are compared: `b/c` names `/a/b/c`, but not `/a/b/c/d`.
    const auto actual = split(dir.name, '/');
    const auto wanted = split(name, '/');
    // std::equal below gets no end for `actual`, so a longer `wanted` would read past it. An empty
    // name would match everything.
    if (wanted.empty() || wanted.size() > actual.size()) return false;
    // An absolute name must cover the whole path, not just its tail.
    if (kpIsAbsolutePath(name) && wanted.size() != actual.size()) return false;
    return std::equal(wanted.rbegin(), wanted.rend(), actual.rbegin(),
                      [&](std::string_view want, std::string_view have) {
                          // A folder whose name carries a marker also answers to the name without
                          // that first character.
                          return sameName(want, have, letterCase) ||
                                 (hasMarker(have) && sameName(want, have.substr(1), letterCase));
                      });
}

/// The folder of the functions that only code in `contextFolder` may call, if there is one.
std::optional<kpDir> privateDirOf(std::string_view contextFolder) {
    if (contextFolder.empty()) return std::nullopt;
    std::string name(contextFolder);
    // Code that is itself in a private folder sees the files beside it, so no second private level
    // is added.
    if (kpSeparatePathName(name).name != KPathConstants::privateFolder) {
        name = kpCombinePathName(name, KPathConstants::privateFolder);
    }
    if (!isFolder(name)) return std::nullopt;
    return kpDir{name, DirType::Private};
}

/// One pass over the places where a file may be.
class FileSearch {
public:
    // The query is held by reference and must outlive the search; both are used within one
    // expression in findFile.
    FileSearch(const kpFileQuery& query, PathCase letterCase)
        : query_(query), name_(kpTildeExpansion(query.name)), letterCase_(letterCase) {}

    // The places are tried from nearest to widest, and the first hit ends the search: the private
    // folder, the search path, inner folders by qualified name and, if `everywhere`, the known
    // folders by plain name.
    std::optional<std::string> run(std::string_view contextFolder, bool everywhere) const {
        if (name_.empty() || !isWholeName(name_)) return std::nullopt;
        // Such a name already says where the file is, so the search path is not consulted, even
        // when nothing is there.
        if (kpIsAbsolutePath(name_) || name_.starts_with("./") || name_.starts_with("../")) {
            return inFolder("", name_);
        }

        if (const auto dir = privateDirOf(contextFolder)) {
            if (auto file = inFolder(dir->name, name_)) return file;
        }
        for (const kpDir& dir : kpGetSearchDirs()) {
            if (auto file = inFolder(dir.name, name_)) return file;
        }

        // knownDirs walks the disk, so a plain name that cannot mean a package or class member
        // stops here.
        if (!everywhere && !mayNameInnerFolder()) return std::nullopt;
        const auto dirs = knownDirs();
        // This pass finishes before the plain one starts, so a qualified match in a late folder
        // beats a plain match in an early one.
        for (const kpDir& dir : dirs) {
            if (auto file = byQualifiedName(dir)) return file;
        }
        if (everywhere) {
            for (const kpDir& dir : dirs) {
                if (auto file = inFolder(dir.name, name_)) return file;
            }
        }
        return std::nullopt;
    }

private:
    bool seeksCode() const {
        return std::ranges::any_of(query_.extensions,
                                   [](auto e) { return kpCodeFileKind(e).has_value(); });
    }
    bool mayNameInnerFolder() const { return seeksCode() || name_.find('/') != name_.npos; }

    /// Reads the name as `folder/file`, as `package.function`, or as a class for its constructor.
    std::optional<std::string> byQualifiedName(const kpDir& dir) const {
        // A name with a folder part is settled here and is not tried as a package or class name.
        if (const auto [folder, leaf] = kpSeparatePathName(name_); !folder.empty()) {
            return isNamed(dir, folder, letterCase_) ? inFolder(dir.name, leaf) : std::nullopt;
        }
        if (!seeksCode() || (dir.type != DirType::Package && dir.type != DirType::Class)) {
            return std::nullopt;
        }

        const std::string owner = kpQualifiedName(dir.name);
        const std::size_t dot = name_.rfind('.');
        // For a folder with the qualified name `pkg`, the name `pkg.fn` splits at its last dot
        // into the owner `pkg` and the file `fn`.
        const bool isMember =
            dot != name_.npos && sameName(owner, name_.substr(0, dot), letterCase_);
        // Here the whole name is the class: in the folder of `pkg.Shape`, the name `pkg.Shape`
        // leads to the file `Shape`, that of the constructor.
        const bool isClass = dir.type == DirType::Class && sameName(owner, name_, letterCase_);
        if (!isMember && !isClass) return std::nullopt;
        // Without a dot the whole name is the file name; npos + 1 would wrap to 0, but the test
        // spells the case out.
        return inFolder(dir.name, name_.substr(dot == name_.npos ? 0 : dot + 1));
    }

    // Extensions are tried in the query's order within one folder, so an earlier folder wins over
    // an earlier extension.
    std::optional<std::string> inFolder(const std::string& folder, const std::string& name) const {
        for (const std::string_view extension : query_.extensions) {
            const std::string path = kpCombinePathName(folder, name).append(extension);
            if (letterCase_ == PathCase::Exact) {
                if (isWanted(path)) return kpFullPath(path);
                continue;
            }
            // The name may itself hold folders, so the path is split again. Case is ignored in the
            // last part only; the folders before it must exist as spelt.
            const auto [parent, leaf] = kpSeparatePathName(path);
            // Entries come in byte order, so of `Plot` and `plot` the capital one is taken.
            for (const std::string& entry : entriesOf(parent)) {
                if (sameName(entry, leaf, letterCase_) &&
                    isWanted(kpCombinePathName(parent, entry))) {
                    return kpFullPath(kpCombinePathName(parent, entry));
                }
            }
        }
        return std::nullopt;
    }

    bool isWanted(const std::string& path) const {
        return access(path.c_str(), query_.mustBeReadable ? R_OK : F_OK) == 0 && !isFolder(path);
    }

    const kpFileQuery& query_;
    std::string name_;
    PathCase letterCase_;
};

std::optional<std::string> findFile(const kpFileQuery& query, std::string_view contextFolder,
                                    bool everywhere) {
    // A complete exact search comes first, so an exact match far down the search path beats a
    // match by ignored case near its start.
    auto file = FileSearch(query, PathCase::Exact).run(contextFolder, everywhere);
    if (file || query.letterCase == PathCase::Exact) return file;
    return FileSearch(query, PathCase::Ignored).run(contextFolder, everywhere);
}

}  // namespace
}  // namespace korvex::kpath

using namespace korvex::kpath;

std::vector<kpDir> kpFindDirs(std::string_view name, PathCase letterCase) {
    auto dirs = knownDirs();
    std::erase_if(dirs, [&](const kpDir& dir) { return !isNamed(dir, name, letterCase); });
    return dirs;
}

std::optional<std::string> kpFindFirstFileVisibleToDir(std::string_view contextFolder,
                                                       const kpFileQuery& query) {
    return findFile(query, contextFolder, false);
}

std::optional<std::string> kpFindFirstFileVisibleToFile(std::string_view contextFile,
                                                        const kpFileQuery& query) {
    return findFile(query, kpSeparatePathName(contextFile).folder, false);
}

std::optional<std::string> kpFindFirstFileInAll(const kpFileQuery& query) {
    // No context folder is given, but private folders are still reached, as they are among the
    // known ones.
    return findFile(query, "", true);
}

std::vector<kpDir> kpGetVisibleDirs(std::string_view contextFolder) {
    auto dirs = knownDirs();
    const auto own = privateDirOf(contextFolder);
    // Private folders belong to their own callers and are dropped. The second test removes the
    // caller's own folder if it is listed under another type, so that it does not appear twice.
    std::erase_if(dirs, [&](const kpDir& dir) {
        return dir.type == DirType::Private || (own && dir.name == own->name);
    });
    // The private folder goes first, as it does in the file search.
    if (own) dirs.insert(dirs.begin(), *own);
    return dirs;
}
