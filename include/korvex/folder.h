/// Folders opened once, and the files in them reached through the open folder.
///
/// The rules for every call that changes files in a folder that another user may write:
/// - A name is looked up once: the folder is opened by it, and every later step names a single
///   entry of an open folder. Nothing is done again by a full name, which may by then lead
///   elsewhere.
/// - An entry is never followed where it is a link, unless a call says so: a subfolder is opened
///   with O_NOFOLLOW and O_DIRECTORY, so a link that has taken the place of a folder is refused,
///   and a mode is changed on what was opened, never through a link.
/// - A file that replaces another is made hidden beside it, the caller's own with mode 0600 so that
///   nobody else can write it, is written whole and reaches the disk, and only then takes the
///   other's name. Until then it is removed on failure, and only while its name still leads to it.
/// - A failure returns false, nothing or a null descriptor, and leaves the reason in `errno`. An
///   entry is one final component: a name with a `/`, or `.` or `..`, is not found (ENOENT).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/descriptor.h"

class ioFolder {
public:
    /// The folder that `name` leads to, through any link in it, as the user wrote it. A leading
    /// tilde is expanded; the empty name is the current folder. A folder that may be entered but
    /// not read is opened only to reach its entries: listing and syncing it then fail.
    static std::optional<ioFolder> open(std::string_view name);
    /// The folder that holds `name`, opened as `open` does, with the final component of `name`.
    static std::optional<std::pair<ioFolder, std::string>> openParent(std::string_view name);

    /// Its entry `entry`, which must be a folder and not a link to one (ELOOP or ENOTDIR).
    std::optional<ioFolder> openFolder(std::string_view entry) const;
    /// The folder that `path` leads to from this one, through any link in it, as the system
    /// resolves what a link in this folder holds: an absolute path from the root, a relative one
    /// from here. No tilde is expanded.
    std::optional<ioFolder> openRelative(std::string_view path) const;
    /// Opens `entry` with the flags of open(2), never through a link: O_NOFOLLOW and O_CLOEXEC are
    /// added, and a link found there fails with ELOOP.
    FileDescriptor openEntry(std::string_view entry, int flags, mode_t mode = 0) const;

    /// The names in the folder, `.` and `..` left out, in byte order; nothing if it can't be read.
    std::optional<std::vector<std::string>> entries() const;
    /// The status of the folder itself.
    std::optional<struct stat> status() const;
    /// The status of `entry` itself: a link is a link.
    std::optional<struct stat> entryStatus(std::string_view entry) const;
    /// Whether `entry` is, itself, the file that `file` has open (device and inode).
    bool names(std::string_view entry, int file) const;
    /// What the link `entry` holds; EINVAL where it is no link.
    std::optional<std::string> linkTarget(std::string_view entry) const;

    /// Removes `entry`, which is no folder (a link is removed, never what it leads to).
    bool removeFile(std::string_view entry) const;
    /// Removes `entry`, an empty folder.
    bool removeFolder(std::string_view entry) const;
    /// Sets the permissions of `entry` to what `permissions` makes of its status, on the file
    /// found there and not through a link (ELOOP). Both are read from one open of the entry.
    bool changeMode(std::string_view entry,
                    const std::function<mode_t(const struct stat&)>& permissions) const;
    /// Moves `entry` to `to` in `destination`, which may be this folder. Fails on other devices.
    bool rename(std::string_view entry, const ioFolder& destination, std::string_view to) const;
    /// Makes what has changed in the list of entries durable.
    bool sync() const;

    /// Makes `entry`, a new folder, with `mode` less the umask.
    bool makeFolder(std::string_view entry, mode_t mode) const;
    /// Makes a new entry hidden beside `entry`, named as `ioHiddenFile` names its file, through
    /// `make` (mkdirat, symlinkat... on this folder and a name), which fails with EEXIST where the
    /// name is taken. Returns the name that it made.
    std::optional<std::string> makeHidden(
        std::string_view entry,
        const std::function<bool(int folder, const char* name)>& make) const;
    /// Sets the permissions of the folder itself to what `permissions` makes of its status.
    bool changeOwnMode(const std::function<mode_t(const struct stat&)>& permissions) const;

    int get() const noexcept { return folder_.get(); }

private:
    explicit ioFolder(FileDescriptor folder) : folder_(std::move(folder)) {}

    FileDescriptor folder_;
};

/// For tests: `hook` runs before each removal, change of mode, rename and making of an entry, with
/// the entry, and before a change of a folder's own mode, with `.`, so that a test can stage there
/// what another process might do at that moment. An empty one, the default, does nothing.
void ioSetFolderChangeHook(std::function<void(std::string_view entry)> hook);

/// A new file hidden beside an entry of a folder, to take its place once it is written whole.
class ioHiddenFile {
public:
    /// Made empty in `folder`, named from `entry` (cut between characters to fit a name) with a
    /// dot before and a random end; readable and writable by the caller alone.
    static std::optional<ioHiddenFile> create(const ioFolder& folder, std::string_view entry);

    ioHiddenFile(ioHiddenFile&&) noexcept = default;
    ioHiddenFile& operator=(ioHiddenFile&&) noexcept = default;
    /// Without a replace, removes the file, if its name still leads to it.
    ~ioHiddenFile();

    /// The descriptor to write through; it stays open, so that no other file can take its device
    /// and inode.
    int get() const noexcept { return file_.get(); }
    const std::string& name() const noexcept { return name_; }

    /// Gives the file an owner, a group and then permissions (in that order, since a change of
    /// owner clears the set-user and set-group bits).
    bool takeOwnerAndMode(uid_t owner, gid_t group, mode_t permissions) const;
    /// Puts the file in the place of `entry` in its folder: its data reaches the disk, it takes
    /// the name if its own still leads to it, and the folder is synced. False when any of that
    /// failed; `entry` is then as it was.
    bool replace(std::string_view entry);

private:
    ioHiddenFile(FileDescriptor folder, std::string name, FileDescriptor file)
        : folder_(std::move(folder)), name_(std::move(name)), file_(std::move(file)) {}

    FileDescriptor
        folder_;  ///< A descriptor of its own for the folder, which may outlive the caller's.
    std::string name_;
    FileDescriptor file_;
};

/// Gives the open file `to` the extended attributes of the open file `from`, its access control
/// list among them, and takes from `to` those that `from` lacks (such as a list inherited from the
/// folder). False at the first that can't be read, set or removed; on a file system without them
/// there is nothing to copy. Only what the caller may read is seen: an unprivileged caller doesn't
/// see the `trusted.` ones. Setting an access control list changes the group's permissions to
/// those it holds, and a change of owner afterwards removes `security.capability`.
bool ioCopyExtendedAttributes(int from, int to);

/// Copies the data of `from`, from its position to its end, to `to` at its position: by the kernel
/// where it can, else in blocks, between which `betweenBlocks` runs (to check for an interrupt).
bool ioCopyData(int from, int to, const std::function<void()>& betweenBlocks = {});
