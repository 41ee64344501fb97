/*
 * Runs a save from the request to the closed file. The requests are checked against the source, a
 * writer is picked by target and format, and that writer is taken through opening, writing and
 * closing. A new file is written as a replacement that is committed only once closing has
 * succeeded, while an append works on the existing file.
 */
#include "workspace/save_file.h"

#include "korvex/kpath.h"

#include "frame/handler.h"
#include "workspace/file_names.h"
#include "workspace/save_level.h"

namespace {

// The writer gets `fileName` as it was given, because `openFile` announces the target only when
// that name is empty. The stdio name wins over any format.
std::unique_ptr<ISaveFile> makeSaver(const std::string& fileName, const SaveOptions& options) {
    const std::string target = fileName.empty() ? defaultFileName : fileName;
    if (target == stdioName) {
        return makeSaveStdioWKD(defaultSaveLevel() == 1 ? WkdVersion::V4 : options.version);
    }
    if (options.format == FileFormat::Ascii) return makeSaveAscii(fileName, target, options);
    if (options.format == FileFormat::Wkd) return makeSaveWKD(fileName, target, options);
    return makeSaveWKD(fileName, ioAddFilenameExt(target, wkdExtension), options);
}

}  // namespace

void runSaveFile(const std::string& fileName, const NameFilter& filter, const SaveOptions& options,
                 const SaveSource& source) {
    // Comes before any file is opened, so a request that matches nothing leaves the disk
    // untouched.
    source.validate(filter, fileName);
    checkFileNameLength(fileName);
    const std::unique_ptr<ISaveFile> saver = makeSaver(fileName, options);
    saver->open();
    saver->write(filter, source);
    saver->closeChecked();
}

KORVEX_EXPORT_CPP void inSaveCurrentWorkspace(const char* fileName) {
    runSaveFile(fileName ? fileName : "", {}, {.format = FileFormat::Wkd}, WorkspaceSource());
}

ISaveFile::~ISaveFile() {
    if (opened_) kpSetFullnameChanged(fullName_);
}

ioFile ISaveFile::openFile() {
    ioOpenedFile opened;
    // The first letter of the mode decides: "wb" and "w+b" write a replacement, "ab" and "r+b"
    // open the file itself.
    if (*mode_ == 'w') {
        // A save that fails must not take the old file with it.
        const std::string path = ioExpandFileName(fullName_);
        opened.file = replacement_.open(path, mode_);
        opened.error = opened.file ? 0 : errno;
        if (opened.file) opened.fullName = kpFullPath(path).value_or(path);
    } else {
        opened = ioFopenPathName(fullName_, mode_);
    }
    auto& [stream, resolvedName, error] = opened;
    if (!stream) reportOpenFailure(name_, "KORVEX:save:", "write", error);
    fullName_ = std::move(resolvedName);
    // Set only after a successful open, so the destructor reports no change for a file that was
    // never opened.
    opened_ = true;
    if (name_.empty()) utPrintf(svXlate("\nSaving to: %s\n\n"), fullName_.c_str());
    return std::move(stream);
}

void ISaveFile::closeChecked() {
    if (!close()) {
        kaErrMsgIdAndTxt("KORVEX:save:errorClosingFile", "Error closing file %s.",
                         fullName_.c_str());
    }
    if (!replacement_.commit()) cantWriteFile(fullName_);
}

void cantWriteFile(const std::string& name) {
    kaErrMsgIdAndTxt("KORVEX:save:cantWriteFile", "Can't write file %s.", name.c_str());
}
