// The folder that delete moves files to while recycling is on. Failures are warnings.
#pragma once

#include <optional>
#include <string>

#include "korvex/folder.h"

/// The recycle folder, opened for one call of delete.
struct RecycleFolder {
    std::optional<ioFolder> folder;
    std::string failure;  ///< Why there is none.
};

/// Creates the folder, or creates it again, and opens it. It keeps its name once it has existed.
RecycleFolder prepareRecycleDirectory();

/// Moves `entry` of `folder`, whose full name is `fullName`, there. If its name is taken, it gets a
/// number: `notes_2.txt`.
void recycleFile(const RecycleFolder& recycle, const ioFolder& folder, const std::string& entry,
                 const std::string& fullName);
