#include "fileio/stream/file_table.h"

#include <algorithm>
#include <limits>

#include "fileio/stream/screen_streams.h"

namespace Vantrel::FileIO {
namespace {

FileMgr theTable;

}  // namespace

FileMgr::FileMgr() {
    using Mode = FilePermission::Mode;
    addFile(std::make_unique<vlSystemFile<screenStreamBase>>("\"stdin\"", Mode::Read));
    addFile(std::make_unique<vlSystemFile<outputScreenStream>>("\"stdout\"", Mode::Append));
    addFile(std::make_unique<vlSystemFile<stdErrStream>>("\"stderr\"", Mode::Append));
}

std::vector<int> FileMgr::openFiles() const {
    std::vector<int> identifiers;
    for (int identifier = reservedCount; identifier < std::ssize(files_); ++identifier) {
        if (files_[identifier]) identifiers.push_back(identifier);
    }
    return identifiers;
}

int FileMgr::addFile(std::unique_ptr<vlAbsFile> file) {
    auto slot = std::find(files_.begin(), files_.end(), nullptr);
    if (slot == files_.end()) slot = files_.emplace(slot);
    *slot = std::move(file);
    return static_cast<int>(slot - files_.begin());
}

FileMgr::Opened FileMgr::openFile(const std::string& name, const FilePermission& permission,
                                  const MachineFormat& machineFormat, const std::string& encoding) {
    auto file = std::make_unique<vlFile>(name, permission, machineFormat);
    if (!file->open(encoding)) return {-1, file->lastError()};
    return {addFile(std::move(file)), IoStatus::Ok};
}

bool FileMgr::closeFile(int identifier) {
    if (identifier < reservedCount || !findFile(identifier)) return false;
    lastFound_ = {};
    const std::unique_ptr<vlAbsFile> file = std::move(files_[identifier]);
    return file->close();
}

bool FileMgr::closeAll() {
    bool allClosed = true;
    for (const int identifier : openFiles()) allClosed &= closeFile(identifier);
    return allClosed;
}

FileMgr& fileTable() {
    return theTable;
}

int fidFromArgument(const kaArray* argument) {
    // Every call on a file comes through here, so this is short.
    const double value = kaGetDoubleScalarOr(argument, -1);
    if (value >= 0 && value <= std::numeric_limits<int>::max()) {
        const int identifier = static_cast<int>(value);
        if (identifier == value) return identifier;
    }
    kaSimpleErrMsgIdAndTxt(
        "KORVEX:FileIO:InvalidFid",
        "Invalid file identifier.  Use fopen to generate a valid file identifier.");
}

vlAbsFile& lookupFile(int identifier) {
    if (vlAbsFile* file = theTable.findFile(identifier)) return *file;
    kaErrMsg(HostMessage::BadFileId);
}

vlAbsFile& fileFromArgument(const kaArray* argument) {
    // NaN is the identifier of no file.
    const double value = kaGetDoubleScalarOr(argument, std::numeric_limits<double>::quiet_NaN());
    if (vlAbsFile* file = theTable.lastFound(value)) return *file;
    const int identifier = fidFromArgument(argument);
    vlAbsFile& file = lookupFile(identifier);
    theTable.noteFound(identifier, file);
    return file;
}

}  // namespace Vantrel::FileIO
