// The names of data files, and how a name that the user typed leads to a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view wkdExtension = ".wkd";
inline constexpr const char* defaultFileName = "korvex.wkd";
/// In place of a file name, this selects the standard streams.
inline constexpr const char* stdioName = "stdio";

bool hasWkdExtension(std::string_view name);

/// Raises the host's error for a name that is too long.
void checkFileNameLength(std::string_view name);

/// The full name of the file, with or without the extension, that the calling code sees.
std::optional<std::string> findDataFile(std::string_view name, bool mustBeReadable);

/// Raises the error that the `errno` of a failed open stands for. The verb is "read" or "write".
[[noreturn]] void reportOpenFailure(const std::string& name, const std::string& prefix,
                                    const char* verb, int error);
