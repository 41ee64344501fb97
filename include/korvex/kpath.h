/// The search path, the current folder and the names of files.
///
/// Names are UTF-8 and literal: no call here treats a star or a backslash specially, and only
/// those that say so expand a tilde. Searches always ask the file system, so their answers are
/// never stale; whoever remembers an answer keeps kpGeneration() beside it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Names of files. Of these calls only kpTildeExpansion and kpFullPath look beyond their arguments.

/// The longest file name that the builtins accept, in bytes.
inline constexpr std::size_t kpMaxPathLength = 4352;

struct kpPathParts {
    std::string
        folder;        ///< Without a closing slash, unless it is the root; empty if there is none.
    std::string name;  ///< What follows the last slash.
};

kpPathParts kpSeparatePathName(std::string_view path);

/// Joins the two with one slash between them. If one is empty, the result is the other.
std::string kpCombinePathName(std::string_view folder, std::string_view name);

bool kpIsAbsolutePath(std::string_view path);

/// The position of the last dot of the final component, or `npos`.
std::size_t kpFindFileExt(std::string_view path);

/// Replaces or adds the extension, which is given with its dot. An empty one removes it.
std::string kpChangeFileExtension(std::string_view path, std::string_view extension);

/// Replaces a leading `~` or `~user` by the home folder. A name stays as it is if there is none.
std::string kpTildeExpansion(std::string_view path);

/// The absolute form of a name, without empty and `.` components. Links are not resolved, so `..`
/// stays. Nothing if the name is empty, or relative while the current folder is unknown.
std::optional<std::string> kpFullPath(std::string_view path);

// Files that define functions.

enum class CodeFileKind { Plx, Bdg, W, K };

struct kpCodeExtension {
    std::string_view extension;
    CodeFileKind kind;
};

/// Within one folder, an earlier kind of file hides a later one of the same name.
inline constexpr std::array<kpCodeExtension, 4> kpCodeExtensions{{
    {".plxa64", CodeFileKind::Plx},
    {".bdg", CodeFileKind::Bdg},
    {".w", CodeFileKind::W},
    {".k", CodeFileKind::K},
}};

/// The kind of code that a file of this name holds, if any.
std::optional<CodeFileKind> kpCodeFileKind(std::string_view path);

// Folders.

namespace KPathConstants {
inline constexpr char classMarker = '@';
inline constexpr char packageMarker = '+';
inline constexpr std::string_view privateFolder = "private";
}  // namespace KPathConstants

/// What a folder is to the search path. The last three kinds lie in a folder that it knows.
enum class DirType { Unknown, Current, OnPath, Package, Class, Private };

struct kpDir {
    std::string name;  ///< Absolute.
    DirType type = DirType::Unknown;
};

/// The process's current folder; empty if it cannot be told, as after its removal.
std::string kpGetCWDName();

/// Changes the current folder. Returns the reason if that fails.
[[nodiscard]] std::optional<std::string> kpSetCWDName(std::string_view folder);

/// The folders of the search path in order, absolute and with links resolved. It starts as the
/// existing folders among those that KORVEX_PATH lists. The reference lasts until the next change.
const std::vector<std::string>& kpGetPathDirs();

/// Where functions are looked for, in order: the current folder, then the rest of the search path.
std::vector<kpDir> kpGetSearchDirs();

enum class PathEnd { Front, Back };

/// Puts a folder (a tilde is expanded) at one end of the search path, moving it if it is there
/// already. False if it is not a folder.
bool kpAddDir(std::string_view folder, PathEnd end = PathEnd::Front);

/// Takes a folder off the search path, also one that no longer exists. False if it was not on it.
bool kpRemoveDir(std::string_view folder);

/// What the search path knows of a folder. The current folder is `OnPath` if it is both.
kpDir kpFindDirFullName(std::string_view folder);

/// The folder that holds `dir`. The current folder is `Current`, whether on the path or not.
kpDir kpGetParentDir(const kpDir& dir);

/// The name of a file or folder as K code writes it: `/a/+p/@c/m.k` is `p.c/m.k`, `/a/+p/+q` is
/// `p.q`, and outside class and package folders it is the final component.
std::string kpQualifiedName(std::string_view path);

// Searches. They yield each file or folder once, also where the current folder is on the path.

enum class PathCase { Exact, Ignored };

/// Every folder of that name among the search folders and the package, class and private folders
/// in them. The name may have several components (`tools/graphics`, `p.q`), which must end the
/// folder's name, and may leave out the markers of classes and packages.
std::vector<kpDir> kpFindDirs(std::string_view name, PathCase letterCase);

/// What to look for. A name that is absolute or starts with `./`, `../` or a tilde is looked for
/// only where it says; `class/method` and `package.function` lead into those folders.
struct kpFileQuery {
    std::string_view name;
    std::vector<std::string_view> extensions{
        ""};  ///< Appended to the name in turn, in each folder.
    bool mustBeReadable = true;
    PathCase letterCase = PathCase::Exact;  ///< An exact match anywhere wins over any other.
};

/// The full name of the first file (never a folder) that code in `contextFolder` sees: in its
/// private folder, the current folder or on the search path. An empty context has no private
/// folder.
std::optional<std::string> kpFindFirstFileVisibleToDir(std::string_view contextFolder,
                                                       const kpFileQuery& query);

/// The same for the code of `contextFile`, which is empty at the command line.
std::optional<std::string> kpFindFirstFileVisibleToFile(std::string_view contextFile,
                                                        const kpFileQuery& query);

/// The same, looking at last into every class, package and private folder.
std::optional<std::string> kpFindFirstFileInAll(const kpFileQuery& query);

/// The folders whose functions code in `contextFolder` can call, in search order: its private
/// folder, then each search folder with the class and package folders in it.
std::vector<kpDir> kpGetVisibleDirs(std::string_view contextFolder);

// Changes.

/// A number that changes whenever a name may have come to mean other code: when the search path or
/// the current folder changes, and by the two calls below. Reading it costs nothing.
std::uint64_t kpGeneration();

/// Reports that a file, or the contents of a folder, were created, written or removed.
void kpSetFullnameChanged(std::string_view fullName);

/// Reports that any folder may have been changed from outside, as by an editor or a shell command.
void kpRefreshAllDirectories();
