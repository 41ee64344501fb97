// fileattrib: reports the permissions of files, or changes those to write and to execute.
#include <sys/stat.h>

#include <cerrno>
#include <functional>

#include "korvex/kpath.h"

#include "pathfs/file_manipulator.h"

namespace {

constexpr unsigned everybody = S_IRWXU | S_IRWXG | S_IRWXO;
constexpr unsigned writeBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr unsigned executeBits = S_IXUSR | S_IXGRP | S_IXOTH;

/// Attributes that other systems have. They are NaN here.
constexpr std::string_view foreignFields[] = {"archive", "system", "hidden"};

constexpr std::pair<std::string_view, unsigned> permissionFields[] = {
    {"UserRead", S_IRUSR},  {"UserWrite", S_IWUSR},  {"UserExecute", S_IXUSR},
    {"GroupRead", S_IRGRP}, {"GroupWrite", S_IWGRP}, {"GroupExecute", S_IXGRP},
    {"OtherRead", S_IROTH}, {"OtherWrite", S_IWOTH}, {"OtherExecute", S_IXOTH},
};

void storeAttributes(kaArray* record, std::size_t index, const std::string& name) {
    const ioFileStatus status = statusOrLinkStatus(name).value_or(ioFileStatus{});
    kaSetField(record, index, "Name", kaCreateString(name));
    for (const std::string_view field : foreignFields) {
        kaSetField(record, index, field, kaCreateDoubleScalar(NAN));
    }
    kaSetField(record, index, "directory", kaCreateLogicalScalar(status.isFolder()));
    for (const auto& [field, bit] : permissionFields) {
        kaSetField(record, index, field, kaCreateLogicalScalar(status.permissions & bit));
    }
}

std::vector<std::string_view> tokensOf(std::string_view text) {
    std::vector<std::string_view> tokens;
    for (std::size_t start = 0; (start = text.find_first_not_of(' ', start)) != text.npos;) {
        tokens.push_back(text.substr(start, text.find(' ', start) - start));
        start += tokens.back().size();
    }
    return tokens;
}

/// The permission bits of the users that a letter names; 0 for any other character.
unsigned bitsOfUsers(char letter) {
    switch (letter) {
        case 'a':
        case 'A': return everybody;
        case 'u':
        case 'U': return S_IRWXU;
        case 'g':
        case 'G': return S_IRWXG;
        case 'o':
        case 'O': return S_IRWXO;
        default: return 0;
    }
}

class FileAttributes final : public FileManipulator {
public:
    FileAttributes() : FileManipulator("FILEATTRIB") {}

    /// What a query found; null after a change or a failure.
    ArrayPtr takeAttributes() { return std::move(attributes_); }

private:
    bool acceptsEmptyText() const override { return true; }

    void parseOptions(Words options) override {
        changing_ = !options.empty();
        if (!changing_ || !parseMode(options[0])) return;
        if (options.size() > 1 && !options[1].empty()) parseUsers(options[1]);
        recursive_ = options.size() > 2;
        if (recursive_ && !options[2].starts_with('s') && !options[2].starts_with('S')) {
            setError(svXlate("Illegal modifier string."), "ModifierSyntaxError");
        }
    }

    bool parseMode(std::string_view mode) {
        for (const std::string_view token : tokensOf(mode)) {
            if (token != "+w" && token != "-w" && token != "+x" && token != "-x") {
                return setError(svXlate("Illegal file mode characters on the current platform."),
                                "ModeSyntaxError");
            }
            const unsigned bits = token[1] == 'w' ? writeBits : executeBits;
            changed_ |= bits;
            granted_ = token[0] == '+' ? granted_ | bits : granted_ & ~bits;
        }
        return true;
    }

    void parseUsers(std::string_view users) {
        unsigned selected = 0;
        if (bitsOfUsers(users[0]) == 0) {
            kaErrMsgIdAndTxt("KORVEX:FILEATTRIB:SyntaxError", "Unknown user characters on UNIX.");
        }
        for (const std::string_view token : tokensOf(users)) {
            if (bitsOfUsers(token[0]) == 0) break;
            selected |= bitsOfUsers(token[0]);
        }
        changed_ &= selected;
    }

    void run(Words names) override {
        const bool ofCurrentFolder = !changing_ && (names.empty() || names[0].empty());
        const NormalizedName name = normalizeName(ofCurrentFolder ? "." : names[0]);
        if (changing_) return setAttributes(name);
        if (const NameList targets = targetsOf(name); targets.empty()) {
            setErrorFromErrno(ENOENT, "CannotFindFile");
        } else {
            queryAttributes(targets);
        }
    }

    /// The folders that a pattern matches come with their contents, whatever the modifier says.
    NameList targetsOf(const NormalizedName& name) const {
        if (!ioGetLinkStatus(name.text)) return withContents(expandPattern(name));
        return recursive_ ? withContents({name.text}) : NameList{name.text};
    }

    /// Only a link that the user named is followed: any other may lead anywhere. Below the name
    /// every change is made through folders opened once, on entries opened without following.
    void setAttributes(const NormalizedName& name) {
        if (const auto status = ioGetLinkStatus(name.text)) {
            if (!recursive_ || !status->isFolder()) return changeNamed(name.text);
            const auto root = ioFolder::open(name.text);
            if (!root ||
                (changeContents(*root, name.text.size()) && !root->changeOwnMode(newMode()))) {
                setChangeError();
            }
            return;
        }
        const FolderMatches matches = openMatches(name);
        if (matches.entries.empty()) {
            setErrorFromErrno(ENOENT, "CannotFindFile");
            return;
        }
        for (const std::string& entry : matches.entries) {
            if (!changeTree(*matches.folder, entry, matches.fullName(entry).size())) return;
        }
    }

    void changeNamed(const std::string& name) {
        const auto status = ioGetFileStatus(name);
        if (!status || chmod(name.c_str(), applyModeChanges(status->permissions)) != 0) {
            setChangeError();
        }
    }

    /// An entry and, if it is a folder, first everything in it. A link is left as it is, also
    /// one that takes the place of a folder or file meanwhile. `length` is that of its full name:
    /// a folder deeper than any name can tell is not entered, and that is a failure.
    bool changeTree(const ioFolder& folder, const std::string& entry, std::size_t length) {
        utLongjmpIfInterruptPending();
        const auto status = folder.entryStatus(entry);
        if (!status) return setChangeError();
        if (S_ISLNK(status->st_mode)) return true;
        if (S_ISDIR(status->st_mode)) {
            if (length > kpMaxPathLength) {
                errno = ENAMETOOLONG;
                return setChangeError();
            }
            if (const auto inner = folder.openFolder(entry)) {
                if (!changeContents(*inner, length)) return false;
            } else if (errno == ELOOP || errno == ENOTDIR) {
                return true;
            }
        }
        return folder.changeMode(entry, newMode()) || errno == ELOOP || setChangeError();
    }

    /// Entries that can't be listed would be left as they are: that is a failure.
    bool changeContents(const ioFolder& folder, std::size_t length) {
        const auto entries = folder.entries();
        if (!entries) return setChangeError();
        for (const std::string& entry : *entries) {
            if (!changeTree(folder, entry, length + 1 + entry.size())) return false;
        }
        return true;
    }

    std::function<mode_t(const struct stat&)> newMode() const {
        return [this](const struct stat& status) {
            return static_cast<mode_t>(applyModeChanges(status.st_mode & ALLPERMS));
        };
    }

    bool setChangeError() { return setErrorFromErrno(errno, "CouldNotSetAttributes"); }

    unsigned applyModeChanges(unsigned mode) const {
        return (mode & ~changed_) | (granted_ & changed_);
    }

    void queryAttributes(const NameList& targets) {
        attributes_.reset(kaCreateStructMatrix(1, targets.size(), {}));
        for (std::size_t i = 0; i < targets.size(); ++i) {
            storeAttributes(attributes_.get(), i, targets[i]);
        }
    }

    bool changing_ = false;
    bool recursive_ = false;
    unsigned changed_ = 0;  ///< The permission bits that get their values from `granted_`.
    unsigned granted_ = 0;
    ArrayPtr attributes_;
};

}  // namespace

void bnFileattribFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 3, .maxIn = 4});
    FileAttributes manipulator;
    deliverResult(manipulator.execute(argumentsOf(nrhs, prhs), 1), nlhs, plhs);

    // The attributes take the place of the message, or are the answer when nothing was asked for.
    if (ArrayPtr attributes = manipulator.takeAttributes(); attributes && nlhs != 1) {
        kaDestroyArray(std::exchange(plhs[nlhs == 0 ? 0 : 1], attributes.release()));
    }
}
