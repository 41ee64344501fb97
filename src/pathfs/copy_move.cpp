// copyfile and movefile. The library checks names and permissions, and copies and moves through
// the folders of the sources and the destination, each opened once.
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <set>

#include "korvex/kpath.h"

#include "pathfs/file_manipulator.h"
#include "pathfs/folder_trees.h"

namespace {

/// A link is replaced, not written through, so what it leads to does not matter.
bool isWriteProtected(const std::string& name) {
    const auto status = ioGetLinkStatus(name);
    return status && !(status->permissions & S_IWUSR);
}
class CopyMoveFiles : public FileManipulator {
protected:
    using FileManipulator::FileManipulator;

    /// What stands for a source folder that goes into an existing folder. Empty after a failure.
    virtual NameList addDirectoryContents(const std::string& folder) { return {folder}; }
    /// Puts `entry` of `from` at `to` in `into`; `fromName` and `toName` are their full names.
    virtual bool transferOne(const ioFolder& from, const std::string& entry,
                             const std::string& fromName, const ioFolder& into,
                             const std::string& to, const std::string& toName) = 0;

    bool setSystemError(const std::string& name, int error) {
        return setError(failureText(name, error), "OSError");
    }

private:
    void parseOptions(Words options) override {
        force_ = !options.empty();
        if (force_ && options[0] != "f" && options[0] != "F" && options[0] != "writable") {
            raiseInvalidOption("KORVEX:COPYFILE:InvalidOption", options[0]);
        }
    }

    void run(Words names) override {
        if (names[0].empty()) {
            setError(svXlate("First argument must be non-empty."), "SourceArgumentIsEmpty");
            return;
        }
        const NormalizedName source = normalizeName(names[0]);
        const std::string destination = normalizeName(names.size() > 1 ? names[1] : ".").text;
        if (checkPathLength(names[0]) && checkNames(source.text, destination) &&
            copyOne(source, destination)) {
            refreshPath(source.text);
            refreshPath(destination);
        }
    }

    bool checkNames(const std::string& source, const std::string& destination) {
        if (source.empty() || destination.empty()) return setErrorFromErrno(ENOENT, "OSError");
        if (destination == source || destination == kpSeparatePathName(source).folder) {
            return setError(svXlate("Can not copy or move a file or directory onto itself."),
                            "SourceAndDestinationSame");
        }
        return checkPathLength(source) && checkPathLength(destination);
    }

    bool copyOne(NormalizedName source, const std::string& destination) {
        const bool intoFolder = ioIsFolder(destination);
        const bool folderIntoFolder = intoFolder && ioIsFolder(source.text);
        if (!folderIntoFolder && source.typed().ends_with("*.*")) {
            source.text.resize(source.text.size() - 2);
        }

        NameList sources =
            folderIntoFolder ? addDirectoryContents(source.text) : expandLikeShell(source);
        if (folderIntoFolder && sources.empty()) return false;
        const bool matchedPattern = !sources.empty() && !ioGetLinkStatus(source.text);
        if (sources.empty()) sources = {source.text};  // The command will say what is wrong.

        if (!force_ && !(intoFolder ? checkTargetsWritable(sources, destination)
                                    : checkWritable(destination))) {
            return false;
        }

        // The destination's folder is opened once: its mode is opened up and given back on it,
        // and everything goes into it, wherever its name leads meanwhile.
        std::optional<ioFolder> folder;
        std::string to;
        if (intoFolder) {
            folder = ioFolder::open(destination);
        } else if (auto parent = ioFolder::openParent(destination)) {
            folder = std::move(parent->first);
            to = std::move(parent->second);
        }
        if (!folder) {
            return setSystemError(destination, sources.size() > 1 && !intoFolder ? ENOTDIR : errno);
        }
        const std::string folderName =
            intoFolder ? destination : kpSeparatePathName(destination).folder;
        return withWritableFolder(*folder, folderName, [&] {
            if (intoFolder || !matchedPattern) {
                return transfer(sources, destination, *folder, intoFolder ? "" : to);
            }
            // What a pattern matches goes into a folder of the destination's name, made here.
            folder->makeFolder(to, 0775);
            const auto made = folder->openFolder(to);
            return made ? transfer(sources, destination, *made, "")
                        : transfer(sources, destination, *folder, to);
        });
    }

    bool checkWritable(const std::string& name) {
        return !isWriteProtected(name) || setReadOnlyError(name);
    }

    bool checkTargetsWritable(const NameList& sources, const std::string& folder) {
        for (const std::string& source : sources) {
            const auto [sourceFolder, name] = kpSeparatePathName(source);
            if (!ioGetLinkStatus(kpCombinePathName(folder, name))) continue;
            for (const std::string& file : withContents({source})) {
                if (!checkWritable(kpCombinePathName(folder, file.substr(sourceFolder.size())))) {
                    return false;
                }
            }
        }
        return true;
    }

    /// With force, a write-protected folder is opened up for the time of the action. Its
    /// permissions are changed and given back on the folder opened by the caller.
    bool withWritableFolder(const ioFolder& folder, const std::string& name,
                            std::invocable auto action) {
        const auto own = folder.status();
        if (!own || (own->st_mode & S_IWUSR)) return action();
        if (!force_) return setReadOnlyError(name);
        if (!folder.changeOwnMode(
                [](const struct stat& mode) { return (mode.st_mode & ALLPERMS) | S_IWUSR; })) {
            return setErrorFromErrno(errno, "OSError");
        }
        const ScopeExit restore(
            [&] { folder.changeOwnMode([&](const struct stat&) { return own->st_mode; }); });
        return action();
    }

    /// Each source is reached through its folder, opened once, and goes into `into`: with its
    /// own name where `to` is empty, else as `to`.
    bool transfer(const NameList& sources, const std::string& destination, const ioFolder& into,
                  const std::string& to) {
        const bool intoFolder = to.empty();
        if (sources.size() > 1 && !intoFolder) return setSystemError(destination, ENOTDIR);
        std::set<std::string> placed;
        for (const std::string& source : sources) {
            const auto from = ioFolder::openParent(source);
            if (!from) return setSystemError(source, errno);
            const std::string& entry = from->second;
            const std::string& target = intoFolder ? entry : to;
            const std::string targetName =
                intoFolder ? kpCombinePathName(destination, entry) : destination;
            // Namesakes from different folders: the second would take the place of the first.
            if (!placed.insert(target).second) return setSystemError(targetName, EEXIST);
            if (!transferOne(from->first, entry, source, into, target, targetName)) return false;
        }
        return true;
    }

    bool setReadOnlyError(const std::string& name) {
        return setError(
            utSprintf(svXlate("Can not write to destination: %s.  Use the 'f' option to override."),
                      name.c_str()),
            "ReadOnly");
    }

    bool force_ = false;
};

class CopyFiles final : public CopyMoveFiles {
public:
    CopyFiles() : CopyMoveFiles("COPYFILE") {}

private:
    /// A file in the destination is replaced only by a whole copy, and a link there is replaced,
    /// never written through to a file that may lie anywhere.
    bool transferOne(const ioFolder& from, const std::string& entry, const std::string& fromName,
                     const ioFolder& into, const std::string& to,
                     const std::string& toName) override {
        TreeCopy copy(true);
        return copy.copy(from, entry, fromName, into, to, toName) ||
               setError(copy.failure(), "OSError");
    }

    /// The contents are copied, or the folder itself when it has none.
    NameList addDirectoryContents(const std::string& folder) override {
        if (!ioIsFileReadable(folder)) {
            setErrorFromErrno(errno, "OSError");
            return {};
        }
        NameList contents = entriesMatching(folder, "*");
        return contents.empty() ? NameList{folder} : contents;
    }
};

class MoveFiles final : public CopyMoveFiles {
public:
    MoveFiles() : CopyMoveFiles("MOVEFILE") {}

private:
    /// Across devices the whole copy takes the destination's place before the source goes.
    bool transferOne(const ioFolder& from, const std::string& entry, const std::string& fromName,
                     const ioFolder& into, const std::string& to,
                     const std::string& toName) override {
        const std::string failure = moveTree(from, entry, fromName, into, to, toName);
        return failure.empty() || setError(failure, "OSError");
    }
};

}  // namespace

void bnCopyfileFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 3, .minIn = 1, .maxIn = 3});
    deliverResult(CopyFiles().execute(argumentsOf(nrhs, prhs), 2), nlhs, plhs);
}

void bnMovefileFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 3, .minIn = 1, .maxIn = 3});
    deliverResult(MoveFiles().execute(argumentsOf(nrhs, prhs), 2), nlhs, plhs);
}
