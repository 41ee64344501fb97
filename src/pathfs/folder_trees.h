// Trees of files, removed and copied through folders opened once. Nothing below the first folder
// is reached by a full name, and no link is entered, so a link put where a folder stood is
// removed or copied as a link, and what it leads to is never touched.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "korvex/folder.h"

/// The reason for a failure, with the name of the file concerned.
std::string failureText(const std::string& name, int error);

/// The folder `name`, through any link in it, made where it is missing together with the folders
/// missing before it, as mkdir -p does, each with `mode` less the umask. A folder made here is
/// entered without following what takes its place meanwhile: a link put there fails (ELOOP).
std::optional<ioFolder> openMakingParents(const std::string& name, mode_t mode);

/// One removal in a tree: `remove` does it and tells whether it succeeded. The step may look at
/// the entry first, and report on it after.
using RemovalStep = std::function<bool(const std::string& name, bool isFolder,
                                       const std::function<bool()>& remove)>;

/// Removes `entry` of `folder`, and before it everything in it if it is a folder. `name` is its
/// full name, for the steps, which see the contents of a folder before the folder. True when every
/// step succeeded.
bool removeTree(const ioFolder& folder, const std::string& entry, const std::string& name,
                const RemovalStep& step = {});

/// Removes a tree that this process made, such as an unfinished copy: each folder is made the
/// caller's to write first, so that one copied read-only empties too.
bool removeOwnTree(const ioFolder& folder, const std::string& entry, const std::string& name);

/// Moves `entry` of `from` (full name `fromName`) to `to` in `into` (`toName`), by a rename where
/// both lie on one device. Across devices the whole copy takes the place of `to` first, and only
/// then the source goes. Empty when it succeeded, else why not, with the name concerned.
std::string moveTree(const ioFolder& from, const std::string& entry, const std::string& fromName,
                     const ioFolder& into, const std::string& to, const std::string& toName);

/// A copy of a tree that keeps what cp -p keeps: permissions, owner where it can, and times. No
/// file takes the place of another before it is whole: a file is written hidden beside its
/// destination and then renamed over it, and a new folder is filled under a hidden name first.
class TreeCopy {
public:
    /// `merge`: a folder copied onto an existing one adds its entries to it, as cp does. Without
    /// it the whole copy takes the place of an empty folder, and fails on one with entries, as a
    /// move does.
    explicit TreeCopy(bool merge) : merge_(merge) {}

    /// Copies `entry` of `from` (whose full name is `fromName`) to `to` in `into` (`toName`).
    /// On failure, `failure()` tells why, with the name concerned.
    bool copy(const ioFolder& from, const std::string& entry, const std::string& fromName,
              const ioFolder& into, const std::string& to, const std::string& toName);

    const std::string& failure() const { return failure_; }

private:
    bool copyFile(const ioFolder& from, const std::string& entry, const std::string& fromName,
                  const struct stat& status, const ioFolder& into, const std::string& to,
                  const std::string& toName);
    bool copyFolder(const ioFolder& from, const std::string& entry, const std::string& fromName,
                    const struct stat& status, const ioFolder& into, const std::string& to,
                    const std::string& toName);
    bool copyContents(const ioFolder& from, const std::string& fromName, const ioFolder& into,
                      const std::string& toName);
    bool copySpecial(const ioFolder& from, const std::string& entry, const std::string& fromName,
                     const struct stat& status, const ioFolder& into, const std::string& to,
                     const std::string& toName);
    bool fail(const std::string& name, int error);

    bool merge_;
    std::string failure_;
    std::vector<std::pair<dev_t, ino_t>> made_;  ///< The folders that this copy has made.
};
