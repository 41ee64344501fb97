// The folder that delete moves files to while recycling is on. Failures are warnings.
#pragma once

#include <string>

/// Creates the folder, or creates it again. It keeps its name once it has existed.
void prepareRecycleDirectory();

/// Moves a file there. If its name is taken, it gets a number: `notes_2.txt`.
void recycleFile(const std::string& fullName);
