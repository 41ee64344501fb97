// The names that the file manipulators work on, and the files that they stand for.
//
// Only what the user typed is ever a pattern. The current or home folder put in front of it, and
// every name read from a folder, is literal.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/folder.h"
#include "korvex/io.h"

using NameList = std::vector<std::string>;

struct NormalizedName {
    std::string text;
    std::size_t typedFrom = 0;  ///< Where the user's own components begin.

    std::string_view typed() const { return std::string_view(text).substr(typedFrom); }
};

/// Backslashes become slashes, a tilde is expanded, and the name is made absolute, without empty
/// and `.` components. It is empty if `typed` is, or if it needs a current folder that is gone.
NormalizedName normalizeName(std::string_view typed);

/// The status of what a name leads to, or else that of the dangling link which it is.
std::optional<ioFileStatus> statusOrLinkStatus(std::string_view name);

/// The full names of a folder's entries that match `pattern`, never `.` or `..`.
NameList entriesMatching(std::string_view folder, std::string_view pattern);

/// The folder of a name whose final component may hold stars, opened once, and those of its
/// entries that the final component matches, so that they are reached through it alone.
struct FolderMatches {
    std::optional<ioFolder> folder;  ///< None when it could not be opened; `errno` has why.
    std::string folderName;
    NameList entries;

    std::string fullName(std::string_view entry) const;
};

FolderMatches openMatches(const NormalizedName& pattern);

/// The full names of what `openMatches` finds.
NameList expandPattern(const NormalizedName& pattern);

/// As a shell does it: any component may hold stars, and none of them matches a leading dot.
NameList expandLikeShell(const NormalizedName& pattern);

/// Each of `roots` after everything below it, contents before their folder. No link is entered.
NameList withContents(const NameList& roots);
