#include <algorithm>
#include <string>
#include <utility>

#include "korvex/ascii.h"
#include "korvex/regex.h"
#include "korvex/unicode.h"

#include "regex/dynamic_form.h"
#include "regex/tokens.h"

using namespace korvex::regex;

namespace {

using Text = std::u16string_view;

constexpr std::pair<char16_t, char16_t> controlEscapes[] = {
    {u'a', u'\a'}, {u'b', u'\b'}, {u'e', u'\x1b'}, {u'f', u'\f'},
    {u'n', u'\n'}, {u'r', u'\r'}, {u't', u'\t'},   {u'v', u'\v'},
};

struct Escape {
    char16_t unit;
    std::size_t length;
};

/// Reads the \xHH or \x{HHHH} that `text` begins with.
std::optional<Escape> hexEscape(Text text) {
    const bool braced = text.starts_with(u"\\x{");
    Text digits = braced ? text.substr(3, 4) : text.substr(2, 2);
    digits = digits.substr(0, digits.find_first_not_of(u"0123456789abcdefABCDEF"));
    if (digits.empty() || (braced && !text.substr(3 + digits.size()).starts_with(u'}'))) {
        return std::nullopt;
    }
    char16_t unit = 0;
    for (const char16_t digit : digits) unit = static_cast<char16_t>(unit * 16 + digitValue(digit));
    return Escape{unit, digits.size() + (braced ? 4 : 2)};
}

/// Reads the escape that `text` begins with; nothing when it has no meaning.
std::optional<Escape> knownEscape(Text text) {
    if (text.size() < 2) return std::nullopt;
    if (text[1] == u'x') return hexEscape(text);
    for (const auto& [letter, unit] : controlEscapes) {
        if (text[1] == letter) return Escape{unit, 2};
    }
    if (vlu_isalnum(text[1])) return std::nullopt;
    return Escape{text[1], 2};
}

/// Digits that would name a token which the pattern lacks are literal: with one token, `$10` is
/// `$1` and a zero, and `$5` stays as it is.
void appendToken(RE_Text& result, Text reference, const Match& match) {
    constexpr std::size_t longestNumbered = Text(u"$65535").size();
    const bool named = reference.ends_with(u'>');
    std::size_t length = named ? reference.size() : std::min(reference.size(), longestNumbered);
    for (const std::size_t shortest = named ? length : 2; length >= shortest; --length) {
        if (const auto token = match.find(reference.substr(0, length))) {
            result += *token;
            reference.remove_prefix(length);
            break;
        }
    }
    result += reference;
}

/// Makes `text` upper case, lower case or capitalised, as `model` is. A model in mixed case
/// decides only the first letter.
void copyCase(Text model, std::span<char16_t> text) {
    const auto hasCase = [](char16_t unit) { return vlu_isupper(unit) || vlu_islower(unit); };
    const auto modelInitial = std::ranges::find_if(model, hasCase);
    const auto initial = std::ranges::find_if(text, hasCase);
    if (modelInitial == model.end() || initial == text.end()) return;

    const auto convertInitial = vlu_isupper(*modelInitial) ? vlu_toupper : vlu_tolower;
    if (std::ranges::none_of(model, vlu_islower)) {
        std::ranges::transform(text, text.begin(), vlu_toupper);
    } else if (std::none_of(modelInitial + 1, model.end(), vlu_isupper)) {
        std::transform(initial + 1, text.end(), initial + 1, vlu_tolower);
    }
    *initial = convertInitial(*initial);
}

}  // namespace

struct RE_Replace::Piece {
    enum class Kind { Literal, Token, Expression };

    Kind kind;
    std::u16string text;
    std::unique_ptr<DynamicForm> form;

    void appendTo(RE_Text& result, const Match& match) const {
        switch (kind) {
            case Kind::Literal: result += text; break;
            case Kind::Token: appendToken(result, text, match); break;
            case Kind::Expression: result += form->text(match).value_or(u""); break;
        }
    }
};

RE_Replace::RE_Replace(std::u16string_view replacement, RE_Flags flags, RE_Context* context) {
    using Kind = Piece::Kind;
    if (context) context->set_string(replacement);
    std::size_t position = 0;
    const auto warn = [&](const char* message) {
        if (context) context->warn(position, message);
    };
    const auto addLiteral = [&](char16_t unit, std::size_t length) {
        if (pieces_.empty() || pieces_.back().kind != Kind::Literal) {
            pieces_.push_back({Kind::Literal});
        }
        pieces_.back().text += unit;
        position += length;
    };

    while (position < replacement.size()) {
        const Text rest = replacement.substr(position);
        if (const Text reference = leadingTokenReference(rest); !reference.empty()) {
            pieces_.push_back({Kind::Token, std::u16string(reference)});
            position += reference.size();
        } else if (rest.starts_with(u"${") && mayEvaluate(flags, context)) {
            const Text code = codeAt(replacement, position + 2);
            auto form = std::make_unique<DynamicForm>(DynamicForm::Kind::Text, code, *context);
            pieces_.push_back({Kind::Expression, std::u16string(code), std::move(form)});
            position += code.size() + 3;
        } else if (rest[0] != u'\\') {
            if (rest[0] == u'$') warn("This '$' stands for nothing: it is literal.");
            addLiteral(rest[0], 1);
        } else if (const auto escape = knownEscape(rest)) {
            addLiteral(escape->unit, escape->length);
        } else {
            warn("This '\\' begins no escape: it is literal.");
            addLiteral(u'\\', 1);
        }
    }
}

RE_Replace::RE_Replace(RE_Replace&&) noexcept = default;
RE_Replace::~RE_Replace() = default;

void RE_Replace::dump() const {
    constexpr const char* kindNames[] = {"text", "token", "expression"};
    std::string text = "Replacement\n";
    for (const Piece& piece : pieces_) {
        text += utSprintf("    %s '", kindNames[static_cast<int>(piece.kind)]);
        text += utf16_to_lcp(piece.text) + "'\n";
    }
    utPuts(text);
}

RE_Text RE_Replace::replace(std::u16string_view text, const RE_Tree& pattern, bool preserveCase,
                            std::size_t count) const {
    RE_Text result;
    result.reserve(text.size());
    RE_Results results;
    std::size_t copied = 0;
    for (std::size_t number = 1; count == 0 || number <= count; ++number) {
        if (utIsInterruptPending() || !pattern.match(text, results.whole().end(), results)) break;
        if (number < count) continue;

        const Match match{text, results.whole(), results.tokens(), pattern.treeNames()};
        result += text.substr(copied, match.whole.offset - copied);
        const std::size_t begin = result.size();
        for (const Piece& piece : pieces_) piece.appendTo(result, match);
        if (preserveCase) copyCase(match.whole.in(text), std::span(result).subspan(begin));
        copied = match.whole.end();
    }
    result += text.substr(copied);
    return result;
}
