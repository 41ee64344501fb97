#include "regex/dynamic_form.h"

#include <algorithm>
#include <utility>

#include "regex/errors.h"

namespace korvex::regex {
namespace {

/// Cuts K code into as much as the engine must know of it: a quoted text, a token reference, a
/// word, or else a single character.
class CodeCutter {
public:
    explicit CodeCutter(std::u16string_view code) : rest_(code) {}

    /// Empty at the end.
    std::u16string_view next() {
        if (rest_.empty()) return {};
        std::u16string_view piece = leadingTokenReference(rest_);
        if (piece.empty()) piece = leadingName(rest_);
        const bool isWord = !piece.empty();
        if (!isWord) piece = rest_[0] == u'\'' && !afterValue_ ? quotedText() : rest_.substr(0, 1);
        afterValue_ = isWord || std::u16string_view(u")]}.'").find(piece[0]) != piece.npos;
        rest_.remove_prefix(piece.size());
        return piece;
    }

private:
    std::u16string_view quotedText() const {
        std::size_t close = rest_.find(u'\'', 1);
        while (close != rest_.npos && rest_.substr(close).starts_with(u"''")) {
            close = rest_.find(u'\'', close + 2);
        }
        return close == rest_.npos ? rest_ : rest_.substr(0, close + 1);
    }

    std::u16string_view rest_;
    bool afterValue_ = false;  // Where a quote transposes, and opens no text.
};

}  // namespace

std::u16string_view codeAt(std::u16string_view text, std::size_t begin) {
    CodeCutter cutter(text.substr(begin));
    std::size_t length = 0;
    std::size_t depth = 1;
    for (auto piece = cutter.next(); !piece.empty(); piece = cutter.next()) {
        if (piece == u"{") ++depth;
        if (piece == u"}" && --depth == 0) return text.substr(begin, length);
        length += piece.size();
    }
    raiseBadPattern(text, begin - 1, "the brace before this code is never closed");
}

DynamicForm::DynamicForm(Kind kind, std::u16string_view code, RE_Context& parent)
    : kind_(kind), source_(code), context_(parent.clone()) {
    context_->set_string(source_);
    CodeCutter cutter(source_);
    for (auto piece = cutter.next(); !piece.empty(); piece = cutter.next()) {
        code_ += leadingTokenReference(piece).empty() ? piece : variableFor(piece);
    }
    // A malformed expression is reported even if no match ever reaches it.
    if (kind_ != Kind::Statement) context_->create_fcn(code_, variables_);
}

void DynamicForm::run(const Match& match) {
    context_->evaluate_script(code_, variables_, valuesFor(match));
}

std::optional<std::u16string> DynamicForm::text(const Match& match) {
    bindVariables();
    return context_->evaluate_string(valuesFor(match));
}

bool DynamicForm::test(const Match& match) {
    bindVariables();
    return context_->evaluate_bool(valuesFor(match));
}

const RE_Evaluation_IO& DynamicForm::variableFor(std::u16string_view reference) {
    const std::size_t index = std::ranges::find(references_, reference) - references_.begin();
    if (index == references_.size()) {
        references_.push_back(reference);
        variables_.push_back(context_->create_unique_var(std::to_string(index + 1)));
    }
    return variables_[index];
}

RE_Evaluation_Inputs DynamicForm::valuesFor(const Match& match) const {
    RE_Evaluation_Inputs values;
    for (const auto reference : references_) {
        values.emplace_back(match.find(reference).value_or(u""));
    }
    return values;
}

/// The function is made anew for its first use, to see the variables that statements have created.
void DynamicForm::bindVariables() {
    if (!std::exchange(bound_, true)) context_->create_fcn(code_, variables_);
}

}  // namespace korvex::regex
