// Saving to a data file, or to a controlling process over standard output.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_set>

#include "korvex/console.h"
#include "korvex/wkd.h"

#include "workspace/file_names.h"
#include "workspace/save_file.h"

namespace {

std::string wkdVersionMode(WkdVersion version) {
    if (version == WkdVersion::V4) return "w4";
    return version == WkdVersion::V73 ? "w7.3z3" : "w";
}

// A new V7 file gives "wz" and a new V6 file "wL"; appending gives "uz" and "uL". V4 and V73 add
// no suffix, so an append in either is a plain "u".
std::string wkdOpenMode(WkdVersion version, bool append) {
    std::string mode = append ? "u" : wkdVersionMode(version);
    if (version == WkdVersion::V7) mode += 'z';
    if (version == WkdVersion::V6) mode += 'L';
    return mode;
}

/// An append goes on in the version of the file, whichever was asked for.
WkdVersion versionWithin(wkdFileType kind, WkdVersion requested) {
    if (kind == wkdFileType::Matrices) return WkdVersion::V4;
    if (kind == wkdFileType::Large) return WkdVersion::V73;
    // A request for V73 on such a file becomes V6, so `writeVariable` still skips variables that
    // are too large for it.
    return requested == WkdVersion::V7 ? WkdVersion::V7 : WkdVersion::V6;
}

// Either the bytes or a single dimension can exceed the limit of 2147483647: a 3000000000-by-0
// array has no elements and still counts. An unknown byte count is taken as 0.
bool needsLargeFile(const kaArray* value) {
    const auto isLarge = [](std::size_t size) { return size > INT32_MAX; };
    return isLarge(kaGetNumberOfBytes(value).value_or(0)) ||
           std::ranges::any_of(kaGetDimensions(value), isLarge);
}

// Works out the reason after the library has refused a variable. For version 4 an overlong name is
// reported ahead of the class, so a variable with both problems gets the message about its name.
void warnNotSaved(WkdVersion version, const kaArray* value, const std::string& name) {
    if (version != WkdVersion::V4) {
        kaWarningMsgIdAndTxt("KORVEX:save:illegalDataForWKDFile",
                             "Variable '%s' of class '%s'\ncannot be saved to a WKD-file or "
                             "contains nonsaveable members.\nSkipping...",
                             name.c_str(), kaGetClassName(value).c_str());
    } else if (name.size() > wkdMaxShortNameLength) {
        kaWarningMsgIdAndTxt("KORVEX:save:nameTooLongForV4WKDFile",
                             "Variable '%s' cannot be saved to a KORVEX 4 WKD-file because its "
                             "name exceeds %zu characters.\nSkipping...",
                             name.c_str(), wkdMaxShortNameLength);
    } else {
        kaWarningMsgIdAndTxt("KORVEX:save:illegalClassForV4WKDFile",
                             "Variable '%s' of class '%s'\ncannot be saved to a KORVEX 4 WKD-file "
                             "because of its class.\nSkipping...",
                             name.c_str(), kaGetClassName(value).c_str());
    }
}

class SaveWKD : public ISaveFile {
public:
    SaveWKD(std::string name, std::string target, bool append, WkdVersion version)
        : ISaveFile(std::move(name), std::move(target), append ? "r+b" : "w+b"),
          version_(version),
          append_(append) {}

    void open() override {
        file_ = wkdOpen(openFile(), wkdOpenMode(version_, append_));
        if (!file_) {
            kaErrMsgIdAndTxt("KORVEX:save:unableToWriteToWkdFile",
                             "Unable to write to WKD-file %s\n\nFile may be corrupt.",
                             fullName().c_str());
        }
        // The file's kind can be read only once it is open. From here on the size check and the
        // warnings go by the version of the file.
        if (append_) version_ = versionWithin(wkdGetFileType(*file_), version_);
    }

    void write(const NameFilter& filter, const SaveSource& source) override {
        // A variable of a nested function hides one of the same name further out.
        std::unordered_set<std::string> written;
        for (const auto& [name, value] : source.collect(filter)) {
            // The first variable of a name wins. The name counts as used even if that variable is
            // then skipped with a warning, so an outer one never takes its place.
            if (written.insert(name).second) writeVariable(name, value);
        }
    }

protected:
    wkdHandle file_;
    WkdVersion version_;

private:
    void writeVariable(const std::string& name, const kaArray* value) {
        // Tested before the library is called, so an oversized variable costs only a warning and
        // the rest are still saved.
        if (version_ != WkdVersion::V73 && needsLargeFile(value)) {
            return kaWarningMsgIdAndTxt(
                "KORVEX:save:sizeTooBigForWKDFile",
                "Variable '%s' cannot be saved to a WKD-file whose version is older than 7.3.\n"
                "To save this variable, use the -v7.3 switch.\nSkipping...",
                name.c_str());
        }

        const bool global = kaGetVariableKind(value) == VariableKind::Global;
        switch ((global ? wkdPutVariableAsGlobal : wkdPutVariable)(*file_, name, value)) {
            case wkdPutResult::Stored: return;
            case wkdPutResult::Refused: return warnNotSaved(version_, value, name);
            // Does not fall into the next case, because `cantWriteFile` never returns.
            case wkdPutResult::WriteFailed: cantWriteFile(fullName());
            case wkdPutResult::CannotAppend:
                kaErrMsgIdAndTxt("KORVEX:save:cannotAppend",
                                 "Unable to append variable \"%s\" to WKD-file %s.", name.c_str(),
                                 fullName().c_str());
        }
    }

    // A false result makes `closeChecked` raise its error before the replacement is committed, so
    // a new file that closed badly does not displace the old one.
    bool close() override { return wkdClose(std::move(file_)); }

    bool append_;
};

/// Sends the first selected variable, after a line that announces it.
class SaveStdioWKD final : public SaveWKD {
public:
    // The names only fill in the base class. `open` below does not call `openFile`, so no file is
    // replaced and no change of a file is reported.
    explicit SaveStdioWKD(WkdVersion version) : SaveWKD("stdout", "stdout", false, version) {}

    void open() override {
        // Flushing first keeps earlier output ahead of the line that announces the data.
        ioFlush();
        std::puts("start_binary");
        // Takes the mode without the suffixes of `wkdOpenMode`, so V6 and V7 both give "w".
        file_ = wkdCreateWKDFile(stdout, wkdVersionMode(version_));
        if (!file_) {
            kaErrMsgIdAndTxt("KORVEX:save:unableToReadWkdFileFromStdio",
                             "Unable to read WKD from STDIO.  Unknown error.");
        }
    }

    void write(const NameFilter& filter, const SaveSource& source) override {
        const std::vector<SaveSource::Variable> selected = source.collect(filter);
        // Happens when `eps` was requested and there is no such variable.
        if (selected.empty()) return;
        const auto& [name, value] = selected.front();
        const wkdPutResult result = wkdPutVariable(*file_, name, value);
        // Depends on the order of the enumerators: failures must come after `Stored` and `Refused`
        // before it, or a refusal would raise an error in place of the warning below.
        if (result > wkdPutResult::Stored) cantWriteFile(stdioName);
        if (result == wkdPutResult::Refused) warnNotSaved(version_, value, name);
    }
};

}  // namespace

std::unique_ptr<ISaveFile> makeSaveWKD(std::string name, std::string target,
                                       const SaveOptions& options) {
    return std::make_unique<SaveWKD>(std::move(name), std::move(target), options.append,
                                     options.version);
}

std::unique_ptr<ISaveFile> makeSaveStdioWKD(WkdVersion version) {
    return std::make_unique<SaveStdioWKD>(version);
}
