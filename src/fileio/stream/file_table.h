// The table of file identifiers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fileio/stream/file.h"

namespace Vantrel::FileIO {

/// Owns the open files. The identifiers 0, 1 and 2 are the command window's and are always open;
/// the other files are closed, at the latest, when the library is unloaded.
class FileMgr {
public:
    static constexpr int reservedCount = 3;

    FileMgr();

    /// Null when the identifier is not open.
    vlAbsFile* findFile(int identifier) const {
        if (identifier < 0 || identifier >= std::ssize(files_)) return nullptr;
        return files_[static_cast<std::size_t>(identifier)].get();
    }
    /// The open identifiers other than the standard ones, ascending.
    std::vector<int> openFiles() const;

    struct Opened {
        int identifier;  ///< The lowest that was free; -1 on failure.
        IoStatus error;
    };
    Opened openFile(const std::string& name, const FilePermission& permission,
                    const MachineFormat& machineFormat, const std::string& encoding);

    /// The file of the identifier that was last found, when `value` is that identifier; null
    /// otherwise. A loop over one file's lines then needs no conversion and no search.
    vlAbsFile* lastFound(double value) const {
        return value == lastFound_.value ? lastFound_.file : nullptr;
    }
    void noteFound(int identifier, vlAbsFile& file) {
        lastFound_ = {static_cast<double>(identifier), &file};
    }

    /// False for an identifier that is standard or not open, and when written data was lost, in
    /// which case the identifier is freed all the same.
    bool closeFile(int identifier);
    bool closeAll();

private:
    int addFile(std::unique_ptr<vlAbsFile> file);

    std::vector<std::unique_ptr<vlAbsFile>> files_;
    /// Forgotten when any file is closed. No identifier is negative.
    struct {
        double value = -1;
        vlAbsFile* file = nullptr;
    } lastFound_;
};

/// The one table of the library.
FileMgr& fileTable();

/// Raises an error unless the argument is a double scalar that can be an identifier.
int fidFromArgument(const kaArray* argument);
/// Raises `HostMessage::BadFileId` when the identifier is not open.
vlAbsFile& lookupFile(int identifier);

/// `lookupFile` of `fidFromArgument`.
vlAbsFile& fileFromArgument(const kaArray* argument);

}  // namespace Vantrel::FileIO
