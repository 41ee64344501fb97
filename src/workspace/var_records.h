// What the listings know of a variable.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "korvex/wkd.h"

/// All that the short listing needs.
struct BaseVar {
    std::string name;
    std::string nestingFunction;
    int level = 0;  ///< 0 for global variables and those of a file.
};

/// A variable as a workspace or a file holds it.
struct StoredVariable {
    BaseVar identity;
    VariableKind kind;
    wkdShape shape;
    ArrayPtr value;                         ///< Null in a file.
    std::optional<std::size_t> savedBytes;  ///< Only in a file.
};

struct WhosVar : BaseVar {
    /// Runs the `class` and `size` methods of an object in memory.
    explicit WhosVar(const StoredVariable& variable);

    /// The size in two parts, cut where the table aligns it: "2" and "x3".
    std::pair<std::string, std::string> sizeText() const;
    std::string attributesText() const;

    std::optional<std::size_t> bytes;
    std::string className;
    std::vector<double> size;  ///< Empty when only the object could tell, and it is in a file.
    bool global;
    bool persistent;
    bool sparse;
    bool complex;
};
