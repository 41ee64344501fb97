// textscan's format language.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/elements.h"

#include "fileio/textscan/char_set.h"

namespace Vantrel::FileIO {

/// A conversion, or a run of literal text.
struct TextscanItem {
    enum class Kind { Literal, Number, Characters, String, Quoted, Set, NegatedSet };
    static constexpr std::size_t noLimit = std::numeric_limits<std::size_t>::max();

    Kind kind = Kind::Literal;
    ClassId resultClass = ClassId::Unknown;
    /// What errors call it.
    const char* description = "literal string";

    std::size_t width = noLimit;
    /// The digits after the decimal point.
    std::size_t precision = noLimit;
    /// Whether it has no output.
    bool skip = true;

    /// A literal's text, or the characters between the brackets of a set.
    std::string text;
    CharSet set;

    bool isString() const { return resultClass == ClassId::Cell; }
};

/// Nothing when the format is badly formed.
std::optional<std::vector<TextscanItem>> parseFormat(std::string_view format);

}  // namespace Vantrel::FileIO
