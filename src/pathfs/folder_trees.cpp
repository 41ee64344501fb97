#include "pathfs/folder_trees.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "korvex/kpath.h"
#include "korvex/ut.h"

namespace {

/// Gives what the descriptor has open the owner, permissions and times of `status`. A file that
/// can't keep its owner becomes the caller's, without the set-user and set-group bits.
bool keepAttributes(int descriptor, const struct stat& status) {
    mode_t permissions = status.st_mode & ALLPERMS;
    if (fchown(descriptor, status.st_uid, status.st_gid) != 0) permissions &= ~(S_ISUID | S_ISGID);
    const timespec times[] = {status.st_atim, status.st_mtim};
    return fchmod(descriptor, permissions) == 0 && futimens(descriptor, times) == 0;
}

}  // namespace

std::string failureText(const std::string& name, int error) {
    return name + ": " + std::strerror(error);
}

std::optional<ioFolder> openMakingParents(const std::string& name, mode_t mode) {
    if (auto folder = ioFolder::open(name); folder || errno != ENOENT) return folder;
    auto folder = ioFolder::open(kpIsAbsolutePath(name) ? "/" : "");
    for (std::size_t start = 0; folder && start < name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string component = name.substr(start, end - start);
        start = end + 1;
        if (component.empty()) continue;
        auto next = folder->openRelative(component);
        if (!next && errno == ENOENT) {
            if (folder->makeFolder(component, mode)) {
                next = folder->openFolder(component);
            } else if (errno == EEXIST) {
                next = folder->openRelative(component);  // Made by another meanwhile.
            }
        }
        folder = std::move(next);
    }
    return folder;
}

namespace {

bool removeTreeOpeningUp(const ioFolder& folder, const std::string& entry, const std::string& name,
                         const RemovalStep& step, bool openUp) {
    utLongjmpIfInterruptPending();
    const auto status = folder.entryStatus(entry);
    bool isFolder = status && S_ISDIR(status->st_mode);
    bool whole = true;
    // Below that length no name can be told, and the folder is left with what it holds.
    if (isFolder && name.size() <= kpMaxPathLength) {
        if (const auto inner = folder.openFolder(entry)) {
            if (openUp) {
                inner->changeOwnMode([](const struct stat& own) { return own.st_mode | S_IRWXU; });
            }
            for (const std::string& inside :
                 inner->entries().value_or(std::vector<std::string>{})) {
                whole = removeTreeOpeningUp(*inner, inside, kpCombinePathName(name, inside), step,
                                            openUp) &&
                        whole;
            }
        } else if (errno == ELOOP || errno == ENOTDIR) {
            isFolder = false;  // A link has taken the folder's place since: it goes as a link.
        }
    }
    // What has taken the place of a folder that was emptied goes too, without being followed.
    const auto remove = [&] {
        return isFolder
                   ? folder.removeFolder(entry) || (errno == ENOTDIR && folder.removeFile(entry))
                   : folder.removeFile(entry);
    };
    return (step ? step(name, isFolder, remove) : remove()) && whole;
}

}  // namespace

bool removeTree(const ioFolder& folder, const std::string& entry, const std::string& name,
                const RemovalStep& step) {
    return removeTreeOpeningUp(folder, entry, name, step, false);
}

bool removeOwnTree(const ioFolder& folder, const std::string& entry, const std::string& name) {
    return removeTreeOpeningUp(folder, entry, name, {}, true);
}

std::string moveTree(const ioFolder& from, const std::string& entry, const std::string& fromName,
                     const ioFolder& into, const std::string& to, const std::string& toName) {
    if (from.rename(entry, into, to)) return {};
    if (errno != EXDEV) return failureText(fromName, errno);
    TreeCopy copy(false);
    if (!copy.copy(from, entry, fromName, into, to, toName)) return copy.failure();
    std::string failure;
    removeTree(from, entry, fromName,
               [&](const std::string& name, bool, const std::function<bool()>& remove) {
                   if (remove()) return true;
                   if (failure.empty()) failure = failureText(name, errno);
                   return false;
               });
    return failure;
}

bool TreeCopy::copy(const ioFolder& from, const std::string& entry, const std::string& fromName,
                    const ioFolder& into, const std::string& to, const std::string& toName) {
    utLongjmpIfInterruptPending();
    if (toName.size() > kpMaxPathLength) return fail(toName, ENAMETOOLONG);
    const auto status = from.entryStatus(entry);
    if (!status) return fail(fromName, errno);
    const auto target = into.entryStatus(to);
    const bool ontoFolder = target && S_ISDIR(target->st_mode);
    if (S_ISDIR(status->st_mode)) {
        if (target && !ontoFolder) return fail(toName, ENOTDIR);
        return copyFolder(from, entry, fromName, *status, into, to, toName);
    }
    if (ontoFolder) return fail(toName, EISDIR);
    if (S_ISREG(status->st_mode)) return copyFile(from, entry, fromName, *status, into, to, toName);
    return copySpecial(from, entry, fromName, *status, into, to, toName);
}

bool TreeCopy::copyFile(const ioFolder& from, const std::string& entry, const std::string& fromName,
                        const struct stat& status, const ioFolder& into, const std::string& to,
                        const std::string& toName) {
    // Without O_NONBLOCK a pipe put in the file's place would stop the copy for good.
    const FileDescriptor input = from.openEntry(entry, O_RDONLY | O_NONBLOCK);
    struct stat opened {};
    if (!input || fstat(input.get(), &opened) != 0) return fail(fromName, errno);
    if (opened.st_dev != status.st_dev || opened.st_ino != status.st_ino) {
        return fail(fromName, EAGAIN);  // Another file has taken its name meanwhile.
    }
    auto hidden = ioHiddenFile::create(into, to);
    if (!hidden) return fail(toName, errno);
    if (!ioCopyData(input.get(), hidden->get(), utLongjmpIfInterruptPending) ||
        !keepAttributes(hidden->get(), opened) || !hidden->replace(to)) {
        return fail(toName, errno);
    }
    return true;
}

bool TreeCopy::copyFolder(const ioFolder& from, const std::string& entry,
                          const std::string& fromName, const struct stat& status,
                          const ioFolder& into, const std::string& to, const std::string& toName) {
    // A folder copied into itself would otherwise meet its own copy, again and again.
    for (const auto& [device, inode] : made_) {
        if (status.st_dev == device && status.st_ino == inode) {
            // What is copied now is that copy; the folder copied holds it.
            const std::string copied(kpSeparatePathName(fromName).folder);
            if (failure_.empty()) failure_ = copied + ": a folder can not be copied into itself";
            return false;
        }
    }
    const auto source = from.openFolder(entry);
    if (!source) return fail(fromName, errno);
    if (merge_ && into.entryStatus(to)) {
        const auto destination = into.openFolder(to);
        if (!destination) return fail(toName, errno);
        return copyContents(*source, fromName, *destination, toName) &&
               (keepAttributes(destination->get(), status) || fail(toName, errno));
    }

    const auto hidden = into.makeHidden(
        to, [](int folder, const char* name) { return mkdirat(folder, name, S_IRWXU) == 0; });
    if (!hidden) return fail(toName, errno);
    bool done = false;
    if (const auto made = into.openFolder(*hidden)) {
        if (const auto own = made->status()) made_.emplace_back(own->st_dev, own->st_ino);
        done = copyContents(*source, fromName, *made, toName) &&
               (keepAttributes(made->get(), status) || fail(toName, errno)) &&
               (into.rename(*hidden, into, to) || fail(toName, errno));
    } else {
        fail(toName, errno);
    }
    if (done) {
        into.sync();
        return true;
    }
    removeOwnTree(into, *hidden, kpCombinePathName(kpSeparatePathName(toName).folder, *hidden));
    return false;
}

bool TreeCopy::copyContents(const ioFolder& from, const std::string& fromName, const ioFolder& into,
                            const std::string& toName) {
    const auto entries = from.entries();
    if (!entries) return fail(fromName, errno);
    for (const std::string& entry : *entries) {
        if (!copy(from, entry, kpCombinePathName(fromName, entry), into, entry,
                  kpCombinePathName(toName, entry))) {
            return false;
        }
    }
    return true;
}

bool TreeCopy::copySpecial(const ioFolder& from, const std::string& entry,
                           const std::string& fromName, const struct stat& status,
                           const ioFolder& into, const std::string& to, const std::string& toName) {
    std::optional<std::string> hidden;
    if (S_ISLNK(status.st_mode)) {
        const auto target = from.linkTarget(entry);
        if (!target) return fail(fromName, errno);
        hidden = into.makeHidden(to, [&](int folder, const char* name) {
            return symlinkat(target->c_str(), folder, name) == 0;
        });
    } else {
        // A pipe, socket or device is made anew, as the caller's own until it is whole.
        hidden = into.makeHidden(to, [&](int folder, const char* name) {
            return mknodat(folder, name, (status.st_mode & S_IFMT) | S_IRUSR | S_IWUSR,
                           status.st_rdev) == 0;
        });
    }
    if (!hidden) return fail(toName, errno);

    fchownat(into.get(), hidden->c_str(), status.st_uid, status.st_gid, AT_SYMLINK_NOFOLLOW);
    const timespec times[] = {status.st_atim, status.st_mtim};
    const bool kept = S_ISLNK(status.st_mode) || into.changeMode(*hidden, [&](const struct stat&) {
        return status.st_mode & ALLPERMS;
    });
    if (kept && utimensat(into.get(), hidden->c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 &&
        into.rename(*hidden, into, to)) {
        return true;
    }
    fail(toName, errno);
    into.removeFile(*hidden);
    return false;
}

bool TreeCopy::fail(const std::string& name, int error) {
    if (failure_.empty()) failure_ = failureText(name, error);
    return false;
}
