// Finding the help text in a K-file: its leading comment block, whose first line is its H1 line.
// A file that cannot be read, or has no such block, is no error: the answer is then false.
#pragma once

#include <string>
#include <string_view>

#include "korvex/io.h"

#include "pathfs/help_finder.h"

/// The file whose help text is its folder's table of contents.
inline constexpr std::string_view contentsFileName = "Contents.k";

/// Whether help text is to be printed, or only its existence to be told.
enum class HelpMode { Print, CheckOnly };

/// Opens a regular file, preferring the copy in the subfolder for the user's language.
ioFile openHelpFile(std::string_view folder, std::string_view name);

/// Prints the help text of an open file.
bool extractHelpText(HelpFinder& sink, std::FILE* file);

/// Prints the H1 line of an open file as a line of a listing.
bool extractH1Line(HelpFinder& sink, std::FILE* file, std::string_view name);

/// The same for a file that is listed under its own name.
bool printFileH1(HelpFinder& sink, std::string_view folder, std::string_view fileName);

bool helpForFile(HelpFinder& sink, std::string_view path, HelpMode mode);

/// The help text that follows the function line of `name` in the file `path`.
bool helpForSubfunction(HelpFinder& sink, std::string_view path, std::string_view name,
                        HelpMode mode);

/// An H1 line without the name, and any hyphen after it, that it begins with.
std::string_view stripNameFromH1(std::string_view name, std::string_view text);

/// The text as one line of a listing, which the last line of a file would not end.
std::string withLineEnd(std::string_view text);
