/// Files by name: status, folder lists and opening.
///
/// Every call expands a leading tilde. A name that holds a NUL names no file. A call that fails
/// leaves the reason in `errno`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/descriptor.h"
#include "korvex/folder.h"

enum class FileKind { Regular, Folder, Link, Other };

struct ioFileStatus {
    FileKind kind = FileKind::Other;
    std::int64_t modified = 0;  ///< Seconds on the C library's clock.
    std::int64_t size = 0;      ///< Bytes.
    unsigned permissions = 0;   ///< The bits that chmod sets.

    bool isRegular() const { return kind == FileKind::Regular; }
    bool isFolder() const { return kind == FileKind::Folder; }
};

/// The status of what a name leads to, through links; nothing for a dangling link.
std::optional<ioFileStatus> ioGetFileStatus(std::string_view name);

/// The status of the name itself, which may be a link.
std::optional<ioFileStatus> ioGetLinkStatus(std::string_view name);

/// Whether the name leads to a folder.
bool ioIsFolder(std::string_view name);

/// Whether the name leads to a file that has an end: no folder, device or pipe.
bool ioIsRegularFile(std::string_view name);

bool ioIsFileReadable(std::string_view name);

/// The entries of `folder` (literal; the current one if empty) that match `pattern`, in which only
/// `*` is special. They are final components in byte order, `.` and `..` among them where they
/// match, so `*` gives an empty list only for a folder that cannot be read.
std::vector<std::string> ioGetDirList(std::string_view folder, std::string_view pattern);

/// The same for a name whose final component is the pattern. If that is empty, everything matches.
std::vector<std::string> ioGetDirList(std::string_view pattern);

struct ioFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

/// An open C stream. To learn whether written data arrived, `fclose` what `release()` returns.
using ioFile = std::unique_ptr<std::FILE, ioFileCloser>;

/// Opens a file (never a folder) in a mode of `fopen`. Child processes do not inherit it.
ioFile ioFopen(std::string_view name, std::string_view mode);

struct ioOpenedFile {
    ioFile file;           ///< Null on failure.
    std::string fullName;  ///< Of the file opened.
    int error = 0;         ///< The `errno` of a failure.
};

/// As ioFopen, but in the `r` modes a name that is not found is looked for on the search path.
ioOpenedFile ioFopenPathName(std::string_view name, std::string_view mode);

/// A file written in full before it takes the place of the one it replaces, so that a write that
/// fails or is interrupted leaves the old file as it was. The new file is hidden beside the old one
/// (where a link leads), the caller's own and private while it is written, and is given the old
/// one's owner, permissions and extended attributes only once it is whole; it reaches the disk
/// before it takes the name. What is replaced is the file that was opened: a name that comes to
/// lead elsewhere is never followed again.
///
/// Where the new file could not be the same to every other name or user as the old one (a device
/// or pipe, a file with several hard links, an owner or attribute that can't be given), where a
/// rename can't put it in place (a file mounted on its own, or on another device than its folder),
/// or where the folder refuses new files (its permissions, a read-only mount), the target itself
/// is written, as `fopen` with "w" does: at once for a file that can't be renamed over or whose
/// folder takes no new file, else from the new file once it is whole. So is a target that this
/// open made (also where a link led nowhere), which keeps what was written when the write fails.
/// Where the folder has no room or the process no descriptor for the new file, the open fails and
/// the old file is kept.
class ioReplacement {
public:
    ioReplacement() = default;
    ioReplacement(const ioReplacement&) = delete;
    ioReplacement& operator=(const ioReplacement&) = delete;
    /// Without a commit, removes the hidden file, if its name still leads to it. Nothing else is
    /// ever removed.
    ~ioReplacement() = default;

    /// Opens `name` in a "w" mode of `fopen`, making it if missing. Null, with `errno`, when it
    /// can't be written.
    ioFile open(std::string_view name, std::string_view mode);
    /// Puts the hidden file in the target's place, or its contents into the target; call it once
    /// the stream is closed. False when that failed, or when the hidden name no longer leads to the
    /// file written: the target is then as it was (unless a write in place failed), and whatever
    /// took the hidden name is left there.
    bool commit();

private:
    std::string entry_;  ///< The target's, in the folder of the hidden file.
    /// The target, held open for its status at the end and to be written in place.
    FileDescriptor target_;
    std::optional<ioHiddenFile> hidden_;
};

/// The name with `extension` (given with its dot) added, unless it has one.
std::string ioAddFilenameExt(std::string_view name, std::string_view extension);

/// The name with a leading tilde expanded.
std::string ioExpandFileName(std::string_view name);

enum class IoMessage { FileNameTooLong = 5 };

/// Raises one of the host's errors about files.
[[noreturn]] void ioErrorMsg(IoMessage message);

/// Prints names down `columns` columns, each padded to `width` characters. A line end comes before
/// each row, and none after the last.
void ioColumnPrint(std::span<const std::string> names, std::size_t width, std::size_t columns);
