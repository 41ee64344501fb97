// The times of files, as dir shows them.
#pragma once

#include <ctime>
#include <string>

/// Such as "19-Dec-2026 12:41:26".
inline std::string fileDateText(const std::tm& local) {
    char text[50];
    return {text, std::strftime(text, sizeof text, "%d-%b-%Y %H:%M:%S", &local)};
}
