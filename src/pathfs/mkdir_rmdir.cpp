// mkdir and rmdir.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "korvex/kpath.h"

#include "pathfs/file_manipulator.h"
#include "pathfs/folder_trees.h"

namespace {

class DirManipulator : public FileManipulator {
protected:
    using FileManipulator::FileManipulator;

    /// True when something has changed.
    virtual bool act(const NormalizedName& name) = 0;

    void run(Words names) override {
        const NormalizedName name =
            normalizeName(names.size() == 2 ? kpCombinePathName(names[0], names[1]) : names[0]);
        if (name.text.empty()) {
            setErrorFromErrno(ENOENT, "PathNotFound");
        } else if (act(name)) {
            refreshPath(name.text);
        }
    }
};

// ---- mkdir --------------------------------------------------------------------------------------

/// Each folder is made in the one opened above it, so that a link that another user puts in the
/// place of a folder just made leads nowhere. On failure `errno` has the reason why.
bool makeDirectoryTree(const std::string& name) {
    const auto [parentName, entry] = kpSeparatePathName(name);
    if (entry.empty()) {
        errno = EEXIST;  // The root.
        return false;
    }
    const auto parent = openMakingParents(std::string(parentName), 0775);
    return parent && parent->makeFolder(entry, 0775);
}

class MakeDir final : public DirManipulator {
public:
    MakeDir() : DirManipulator("MKDIR") {}

private:
    bool act(const NormalizedName& name) override {
        if (!checkPathLength(name.text, "FILE")) return false;
        if (makeDirectoryTree(name.text)) return true;
        if (const int error = errno; error != EEXIST || !ioIsFolder(name.text)) {
            return setErrorFromErrno(error, "OSError");
        }
        setResult(
            {.message = "Directory already exists.", .identifier = "KORVEX:MKDIR:DirectoryExists"});
        return false;
    }
};

FileManipulatorResult emptyNameResult() {
    return {.message =
                "An empty directory name was given. No directory will be created.\n"
                "This syntax may not be supported in future releases.",
            .identifier = "KORVEX:MKDIR:EmptyDirectoryName"};
}

// ---- rmdir --------------------------------------------------------------------------------------

/// The names that were not removed, a line each, up to a length that can still be read.
class FailureReport {
public:
    void add(const std::string& name, std::string_view complaint) {
        if (full_) return;
        full_ = text_.size() + name.size() + complaint.size() >= limit;
        if (full_) {
            text_ += "...\n";
        } else {
            text_.append(name).append(complaint);
        }
    }

    const std::string& text() const { return text_; }

private:
    static constexpr std::size_t limit = 8101;

    std::string text_;
    bool full_ = false;
};

/// The same file by a name without `..`, as the reports and the search path know it. The last
/// component is never `..`.
std::string withoutDetours(const std::string& name) {
    if (name.find("/../") == name.npos) return name;
    const auto [folder, last] = kpSeparatePathName(name);
    std::error_code error;
    const auto resolved = std::filesystem::canonical(folder, error) / last;
    return error ? name : resolved.string();
}

/// Whether the last component, as typed, is `.` or `..`. Its meaning then depends on where links
/// lead, and the folder that it names holds the current one or a link.
bool endsInDotOrDotDot(std::string_view typed) {
    std::string name(typed);
    std::ranges::replace(name, '\\', '/');
    const std::string last =
        kpSeparatePathName(name.substr(0, name.find_last_not_of('/') + 1)).name;
    return last == "." || last == "..";
}

class RemoveDir final : public DirManipulator {
public:
    RemoveDir() : DirManipulator("RMDIR") {}

private:
    void parseOptions(Words options) override {
        recursive_ = !options.empty();
        if (recursive_ && options[0] != "s" && options[0] != "S") {
            raiseInvalidOption("KORVEX:RMDIR:InvalidOption", options[0]);
        }
    }

    /// As `rm -r` does, a recursive removal refuses a name that ends in `.` or `..`. Stars never
    /// expand to these.
    void run(Words names) override {
        if (!recursive_ || !endsInDotOrDotDot(names[0])) return DirManipulator::run(names);
        const std::string shown(utCutText(names[0], kpMaxPathLength));
        setError(utSprintf(svXlate("%s ends in '.' or '..', and is not removed with its contents."),
                           shown.c_str()),
                 "DotOrDotDot");
    }

    bool act(const NormalizedName& name) override {
        // Everything is removed through the folder opened here, and through those opened below it.
        const FolderMatches matches = openMatches(name);
        if (matches.entries.empty()) {
            const std::string shown(utCutText(name.text, kpMaxPathLength));
            return setError(utSprintf(svXlate("%s is not a directory."), shown.c_str()),
                            "NotADirectory");
        }

        // The folders of the tree are reached without links, so their resolved names follow from
        // this one's, and none is resolved again, which another user may have led elsewhere.
        std::error_code unresolved;
        const std::string resolved =
            std::filesystem::weakly_canonical(matches.folderName, unresolved).string();
        for (const std::string& entry : matches.entries) {
            const std::string match = matches.fullName(entry);
            const std::string resolvedMatch =
                unresolved ? std::string() : kpCombinePathName(resolved, entry);
            if (recursive_) {
                removeTreeOf(*matches.folder, entry, match, resolvedMatch);
            } else {
                removeEmptyFolder(*matches.folder, entry, match, resolvedMatch);
            }
        }

        if (!removedAny_) {
            setError(svXlate("No directories were removed."), "NoDirectoriesRemoved");
        } else if (!report_.text().empty()) {
            setError(report_.text(), "SomeDirectoriesNotRemoved");
        }
        return removedAny_;
    }

    void removeEmptyFolder(const ioFolder& folder, const std::string& entry,
                           const std::string& name, const std::string& resolved) {
        const auto status = statusOrLinkStatus(name);
        if (status && !(status->permissions & S_IWUSR)) {
            report_.add(name, svXlate(" is read-only or contains read-only objects.\n"));
        } else if (status && !status->isFolder()) {
            report_.add(name, svXlate(" is not a directory.\n"));
        } else {
            removeWith(name, resolved, true, [&] { return folder.removeFolder(entry); });
        }
    }

    /// A link in the tree goes as a link, also one that takes a folder's place while this runs.
    void removeTreeOf(const ioFolder& folder, const std::string& entry, const std::string& name,
                      const std::string& resolved) {
        if (!ioIsFolder(name)) return report_.add(name, svXlate(" is not a directory.\n"));
        const std::string top = withoutDetours(name);
        removeTree(folder, entry, top,
                   [&](const std::string& inside, bool isFolder, const auto& remove) {
                       const std::string resolvedInside =
                           resolved.empty() ? resolved : resolved + inside.substr(top.size());
                       return removeWith(inside, resolvedInside, isFolder, remove);
                   });
    }

    /// `resolved` is the name of the folder with no link in it, or empty where it can't be told.
    bool removeWith(const std::string& name, const std::string& resolved, bool isFolder,
                    const std::function<bool()>& remove) {
        const bool onPath =
            isFolder && !resolved.empty() && std::ranges::count(kpGetPathDirs(), resolved) != 0;
        if (!remove()) {
            report_.add(name, svXlate(" could not be removed.\n"));
            return false;
        }
        removedAny_ = true;
        if (onPath) removeFromSearchPath(resolved, name);
        return true;
    }

    static void removeFromSearchPath(const std::string& folder, const std::string& name) {
        kpRemoveDir(folder);
        kaWarningMsgIdAndTxt("KORVEX:RMDIR:RemovedFromPath",
                             svXlate("Removed '%s' from the KORVEX path for this KORVEX session.\n"
                                     "\tSee 'doc path' for more information."),
                             name.c_str());
    }

    bool recursive_ = false;
    bool removedAny_ = false;
    FailureReport report_;
};

}  // namespace

void bnMkdirFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 3, .minIn = 1, .maxIn = 2});
    const FileManipulatorResult result =
        kaIsEmpty(prhs[0]) ? emptyNameResult() : MakeDir().execute(argumentsOf(nrhs, prhs), 2);
    // A caller who does not take the message of a success hears it as a warning.
    if (result.succeeded && !result.message.empty() && nlhs < 2) {
        utIssueWarning(result.identifier, result.message);
    }
    deliverResult(result, nlhs, plhs);
}

void bnRmdirFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 3, .minIn = 1, .maxIn = 2});
    deliverResult(RemoveDir().execute(argumentsOf(nrhs, prhs), 1), nlhs, plhs);
}
