#include "korvex/ut.h"

bool utPatternMatch(std::string_view pattern, std::string_view name) noexcept {
    constexpr auto npos = std::string_view::npos;
    std::size_t star = pattern.find('*');
    if (star == npos) return pattern == name;
    if (!name.starts_with(pattern.substr(0, star))) return false;
    name.remove_prefix(star);
    pattern.remove_prefix(star + 1);

    // Between two stars, the earliest place that fits is always as good as a later one.
    while ((star = pattern.find('*')) != npos) {
        const std::size_t place = name.find(pattern.substr(0, star));
        if (place == npos) return false;
        name.remove_prefix(place + star);
        pattern.remove_prefix(star + 1);
    }
    return name.ends_with(pattern);
}
