// copyfile and movefile. The library checks names and permissions; cp and mv do the work.
#include <sys/stat.h>

#include <cerrno>

#include "korvex/kpath.h"

#include "pathfs/file_manipulator.h"
#include "pathfs/shell_commands.h"

namespace {

/// The shell gets its command as one argument, which the system limits to 128 KiB.
constexpr std::size_t operandBytesPerCommand = 64 * 1024;

/// A link is replaced, not written through, so what it leads to does not matter.
bool isWriteProtected(const std::string& name) {
    const auto status = ioGetLinkStatus(name);
    return status && !(status->permissions & S_IWUSR);
}

std::string finalComponent(const std::string& name) {
    return kpSeparatePathName(name).name;
}

/// The sources as operands, in lists short enough for one command. Namesakes from different
/// folders stay together: one cp or mv refuses to put the second over the first.
std::vector<std::string> operandLists(NameList sources) {
    std::ranges::stable_sort(sources, {}, finalComponent);
    std::vector<std::string> lists(1);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (lists.back().size() > operandBytesPerCommand &&
            finalComponent(sources[i]) != finalComponent(sources[i - 1])) {
            lists.emplace_back();
        }
        lists.back() += shellOperand(sources[i]);
    }
    return lists;
}

class CopyMoveFiles : public FileManipulator {
protected:
    using FileManipulator::FileManipulator;

    virtual std::string commandPrefix(bool force) const = 0;
    /// What stands for a source folder that goes into an existing folder. Empty after a failure.
    virtual NameList addDirectoryContents(const std::string& folder) { return {folder}; }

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

        const std::string folder =
            intoFolder ? destination : kpSeparatePathName(destination).folder;
        return withWritableFolder(folder, [&] {
            if (matchedPattern && !intoFolder) mkdir(destination.c_str(), 0775);
            return transfer(sources, destination);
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

    /// With force, a write-protected folder is opened up for the time of the action.
    bool withWritableFolder(const std::string& folder, std::invocable auto action) {
        const auto status = ioGetFileStatus(folder);
        if (!status || !status->isFolder() || (status->permissions & S_IWUSR)) return action();
        if (!force_) return setReadOnlyError(folder);
        if (chmod(folder.c_str(), status->permissions | S_IWUSR) != 0) {
            return setErrorFromErrno(errno, "OSError");
        }
        const ScopeExit restore([&] { chmod(folder.c_str(), status->permissions); });
        return action();
    }

    bool transfer(const NameList& sources, const std::string& destination) {
        for (const std::string& operands : operandLists(sources)) {
            if (auto failure = failureOfCommand(commandPrefix(force_) + operands +
                                                shellOperand(destination))) {
                return setError(std::move(*failure), "OSError");
            }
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
    /// A link in the destination is replaced, as mv replaces it, rather than written through to
    /// a file that may lie anywhere.
    std::string commandPrefix(bool force) const override {
        return force ? R"(\cp -rpf --remove-destination)" : R"(\cp -rp --remove-destination)";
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
    std::string commandPrefix(bool force) const override { return force ? R"(\mv -f)" : R"(\mv)"; }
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
