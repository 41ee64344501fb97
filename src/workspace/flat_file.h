// Text files of numbers: rows on lines, values between blanks, commas or semicolons, comments
// from a percent sign to the end of the line.
#pragma once

#include <cstdio>
#include <string>

#include "korvex/ka.h"

/// Reads the whole stream as one double matrix. It passes over it twice, first for the size, so
/// that it needs no memory beyond the result. `name` is for messages.
ArrayPtr readFlatFile(std::FILE* stream, const std::string& name);
