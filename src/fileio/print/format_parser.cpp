#include "fileio/print/format_parser.h"

#include <algorithm>
#include <utility>

#include "fileio/stream/escapes.h"

namespace Vantrel::FileIO {
namespace {

const RE_Tree& directivePattern() {
    static const RE_Tree pattern(R"(%([1-9]\d*\$)?([\-\+ #0]*)(\*([1-9]\d*\$)?|[1-9]\d*)?)"
                                 R"((\.(\*([1-9]\d*\$)?|\-?\d*))?([hlbt])?([diouxXeEfgGsc%])?)");
    return pattern;
}

/// The tokens of that pattern.
enum class Group { Position = 0, Flags = 1, Width = 2, Precision = 4, Modifier = 7, Letter = 8 };

constexpr std::pair<char16_t, bool FormatFlags::*> flagCharacters[] = {
    {u'-', &FormatFlags::left},      {u'+', &FormatFlags::plus}, {u' ', &FormatFlags::space},
    {u'#', &FormatFlags::alternate}, {u'0', &FormatFlags::zero},
};

}  // namespace

PrintFormatParser::PrintFormatParser(std::u16string_view format, PrintOptions options)
    : options_(options), valid_(!format.empty()) {
    RE_Results match;
    for (std::size_t next = 0; valid_ && next < format.size(); next = match.whole().end()) {
        const std::size_t directive = format.find(u'%', next);
        const std::u16string_view literal = format.substr(next, directive - next);
        if (!literal.empty()) pieces_.push_back(createLiteralPiece(literal));
        if (directive == format.npos || !directivePattern().match(format, directive, match)) {
            trailingText_ = literal;
            break;
        }
        parseDirective(format, match);
    }
}

void PrintFormatParser::parseDirective(std::u16string_view format, const RE_Results& match) {
    const auto text = [&](Group group) {
        return match.tokens()[static_cast<std::size_t>(group)].in(format);
    };
    const std::u16string_view letter = text(Group::Letter);
    if (letter.empty() || letter == u"%") {
        valid_ = match.whole().in(format) == u"%%";
        if (valid_) pieces_.push_back(createLiteralPiece(letter));
        return;
    }

    foutPieceSpec spec{.letter = static_cast<char>(letter.front()), .options = options_};
    spec.position = parsePosition(text(Group::Position));
    spec.flags = parseFlags(text(Group::Flags));
    if (const auto width = text(Group::Width); !width.empty() && !options_.iSuffixMode) {
        spec.width = parseField(width);
    }
    if (const auto precision = text(Group::Precision); !precision.empty()) {
        spec.precision = parseField(precision.substr(1));
    }
    if (const auto modifier = text(Group::Modifier); !modifier.empty()) {
        spec.modifier = static_cast<ModifierCode>(modifier.front());
    }
    hasS_ = hasS_ || spec.letter == 's';
    ++conversionCount_;

    auto piece = createFormatPiece(spec);
    valid_ = valid_ && piece;
    if (valid_) pieces_.push_back(std::move(piece));
}

/// "n$", or nothing for the next argument in sequence, which gives 0.
std::size_t PrintFormatParser::parsePosition(std::u16string_view text) {
    setNumberingMode(text.empty() ? NumberingMode::Sequential : NumberingMode::Numbered);
    return static_cast<std::size_t>(parseDecimal(text).value);
}

FormatFlags PrintFormatParser::parseFlags(std::u16string_view text) {
    FormatFlags flags;
    for (const auto& [character, flag] : flagCharacters) {
        const auto count = std::ranges::count(text, character);
        flags.*flag = count > 0;
        if (count > 1) valid_ = false;
    }
    if (valid_) lastLeftAligned_ = flags.left;
    if (options_.iSuffixMode) flags.plus = true;
    return flags;
}

/// A width, or a precision after its point: "*", "*n$" or a number. A negative one is no field.
FieldValue PrintFormatParser::parseField(std::u16string_view text) {
    if (text.starts_with(u'*')) {
        const std::size_t position = parsePosition(text.substr(1));
        if (position != 0) return {FieldKind::NumberedArgument, position};
        ++conversionCount_;
        return {FieldKind::NextArgument};
    }
    const std::int32_t value = parseDecimal(text).value;
    if (value < 0) return {};
    return {FieldKind::Fixed, static_cast<std::size_t>(value)};
}

void PrintFormatParser::setNumberingMode(NumberingMode mode) {
    if (numberingMode_ == NumberingMode::None) numberingMode_ = mode;
    if (numberingMode_ != mode) valid_ = false;
}

bool PrintFormatParser::endsLeftAligned() const {
    return lastLeftAligned_ && !pieces_.empty() &&
           std::ranges::all_of(trailingText_, vlu_isbreakablespace);
}

}  // namespace Vantrel::FileIO
