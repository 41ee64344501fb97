// Lists of file names as the user sees them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "korvex/ka.h"

enum class NameForm {
    Whole,
    Bare,  ///< Without its extension, and without the marker of a class or package folder.
};

/// Prints the heading, then the names in sorted columns that fit the command window.
void printNameColumns(std::string_view heading, std::vector<std::string> names, NameForm form);

/// A column cell of the names, without the markers of class and package folders.
kaArray* nameListToCell(std::vector<std::string> names);
