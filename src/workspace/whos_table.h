// The table that whos prints.
#pragma once

#include <span>

#include "workspace/var_records.h"

/// Prints the table of whos for one or more records, which are sorted innermost level first.
void printWhosTable(std::span<const WhosVar> records);
