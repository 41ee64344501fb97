// The part of a help text that is about methods with the topic's name.
#pragma once

#include <string>

#include "pathfs/help_finder.h"

/// Lists the methods that have help. If nothing was printed so far, the first is shown in full.
void addOverloads(HelpCollector& collector, const std::string& topic);

/// Whether a folder is to classes what a package is: it holds class folders or a "schema.k".
bool holdsClasses(const std::string& folder);
