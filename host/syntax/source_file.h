// Reading K source from files, which are found on the search path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvex::syntax {

/// All of a file. Nothing if it cannot be read, with the reason in `errno`.
std::optional<std::string> readText(const std::string& path);

struct SourceFile {
    std::string path;
    std::string text;
};

/// Reads the regular file that a user means by `name`: on the search path, with or without `.k`.
std::optional<SourceFile> findSourceFile(std::string_view name);

/// What to say when there is none.
std::string cannotRead(std::string_view name);

}  // namespace korvex::syntax
