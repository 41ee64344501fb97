// How replacements and dynamic forms refer to the tokens of a match.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "korvex/regex.h"

namespace korvex::regex {

/// The letters, digits and underscores that `text` begins with.
std::u16string_view leadingName(std::u16string_view text);

/// The `$1` or `$<name>` that `text` begins with; empty when it begins with neither.
std::u16string_view leadingTokenReference(std::u16string_view text);

/// A match, finished or still under way.
struct Match {
    std::u16string_view text;  ///< All that is being searched.
    RE_Token whole;
    RE_Token_Stack tokens;
    std::span<const RE_Token_Name> names;

    /// What a token reference stands for; nothing when the pattern has no such token.
    std::optional<std::u16string_view> find(std::u16string_view reference) const;
};

}  // namespace korvex::regex
