// The options of load and save.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "korvex/unicode.h"

enum class FileFormat { Ascii, Wkd, Unspecified };

/// The word of an option, in lower case: what follows a dash, or a slash that begins no path.
inline std::optional<std::string> optionWord(std::string_view argument) {
    if (argument.starts_with('-') || argument.rfind('/') == 0) {
        return utLowerCase(argument.substr(1));
    }
    return std::nullopt;
}
