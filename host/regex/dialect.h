// The translation of our patterns into PCRE2's.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/regex.h"

#include "regex/dynamic_form.h"

namespace korvex::regex {

/// A dynamic form becomes a callout whose string is a letter and the number of the form.
enum class Callout : char16_t {
    Evaluate = u'e',
    Reach = u'r',  ///< Succeeds only where the pattern that the form computed has ended.
};

struct Translation {
    struct Form {
        std::unique_ptr<DynamicForm> code;
        RE_Flags flags;  ///< Those in force where the form stands.
    };
    /// A place where the two texts are level again after a change.
    struct Landmark {
        std::size_t translated;
        std::size_t source;
    };

    std::u16string pattern;
    std::vector<Form> forms;
    std::vector<std::u16string> aliasedNames;  ///< The user's names that PCRE2 takes under aliases.
    std::u16string aliasStem;  ///< How each alias begins; the pattern never holds it.
    std::vector<Landmark> landmarks;

    /// The place in the user's pattern that a place in `pattern` comes from.
    std::size_t sourcePosition(std::size_t position) const;
    /// The user's name for a token of `pattern`.
    std::u16string_view sourceName(std::u16string_view name) const;
};

/// Leaves it to PCRE2 to find faults in the syntax that the two share. The context may be null.
Translation translate(std::u16string_view pattern, RE_Flags flags, RE_Context* context);

}  // namespace korvex::regex
