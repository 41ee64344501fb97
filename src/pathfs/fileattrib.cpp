// fileattrib: reports the permissions of files, or changes those to write and to execute.
#include <sys/stat.h>

#include <cerrno>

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
        const NameList targets = targetsOf(name);
        if (targets.empty()) {
            setErrorFromErrno(ENOENT, "CannotFindFile");
        } else if (changing_) {
            setAttributes(targets, name.text);
        } else {
            queryAttributes(targets);
        }
    }

    /// The folders that a pattern matches come with their contents, whatever the modifier says.
    NameList targetsOf(const NormalizedName& name) const {
        if (!ioGetLinkStatus(name.text)) return withContents(expandPattern(name));
        return recursive_ ? withContents({name.text}) : NameList{name.text};
    }

    bool setAttributes(const NameList& targets, const std::string& named) {
        for (const std::string& target : targets) {
            // A link may lead anywhere, so only one that the user named is followed.
            const auto status = target == named ? ioGetFileStatus(target) : ioGetLinkStatus(target);
            if (status && status->kind == FileKind::Link) continue;
            if (!status || chmod(target.c_str(), applyModeChanges(status->permissions)) != 0) {
                return setErrorFromErrno(errno, "CouldNotSetAttributes");
            }
        }
        return true;
    }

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
