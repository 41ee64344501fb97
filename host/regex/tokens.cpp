#include "regex/tokens.h"

#include <algorithm>

#include "korvex/unicode.h"

const RE_Token* RE_Token_Stack::get(const RE_Token_Name& name) const noexcept {
    for (const std::size_t index : name.indexes) {
        if (index < size() && (*this)[index].tookPart) return &(*this)[index];
    }
    return nullptr;
}

namespace korvex::regex {

std::u16string_view leadingName(std::u16string_view text) {
    const auto inName = [](char16_t unit) { return unit == u'_' || vlu_isalnum(unit); };
    return {text.begin(), std::ranges::find_if_not(text, inName)};
}

std::u16string_view leadingTokenReference(std::u16string_view text) {
    if (text.starts_with(u"$<")) {
        const std::size_t close = 2 + leadingName(text.substr(2)).size();
        if (close > 2 && text.substr(close).starts_with(u'>')) return text.substr(0, close + 1);
    } else if (text.starts_with(u'$')) {
        const auto reference = text.substr(0, text.find_first_not_of(u"0123456789", 1));
        if (reference.size() > 1) return reference;
    }
    return {};
}

std::optional<std::u16string_view> Match::find(std::u16string_view reference) const {
    if (reference.ends_with(u'>')) {
        const auto name = reference.substr(2, reference.size() - 3);
        const auto entry = std::ranges::find(names, name, &RE_Token_Name::name);
        if (entry == names.end()) return std::nullopt;
        const RE_Token* token = tokens.get(*entry);
        return token ? token->in(text) : u"";
    }
    std::size_t number = 0;
    for (const char16_t digit : reference.substr(1)) {
        number = number * 10 + (digit - u'0');
        if (number > tokens.size()) return std::nullopt;
    }
    return (number == 0 ? whole : tokens[number - 1]).in(text);
}

}  // namespace korvex::regex
