#include <algorithm>

#include "korvex/regex.h"
#include "korvex/unicode.h"

namespace RE_Translate {
namespace {

RE_Text escapeAllButStars(std::u16string_view text, std::u16string_view star) {
    constexpr std::u16string_view special = u"\\^$.|?+()[]{}";
    RE_Text result;
    result.reserve(text.size());
    for (const char16_t unit : text) {
        if (unit == u'*') {
            result += star;
        } else {
            if (special.find(unit) != special.npos) result += u'\\';
            result += unit;
        }
    }
    return result;
}

}  // namespace

RE_Text escape(std::u16string_view text) {
    return escapeAllButStars(text, u"\\*");
}

RE_Text translateWildcard(std::u16string_view text) {
    return escapeAllButStars(text, u".*");
}

RE_Text makeWhitespaceSpaces(std::u16string_view text) {
    RE_Text result(text);
    std::ranges::replace_if(result, vlu_isspace, u' ');
    return result;
}

}  // namespace RE_Translate
