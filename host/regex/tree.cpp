#include <string>

#include "korvex/regex.h"
#include "korvex/unicode.h"

#include "regex/dialect.h"
#include "regex/program.h"

using namespace korvex::regex;

namespace {

struct CompiledPattern {
    CompiledPattern(std::u16string_view pattern, RE_Flags flags, RE_Context* context)
        : source(pattern),
          translation(translate(pattern, flags, context)),
          program(Program::obtain(translation, flags, pattern)),
          names(program->tokenNames()) {
        for (RE_Token_Name& entry : names) {
            entry.name = std::u16string(translation.sourceName(entry.name));
        }
    }

    Matcher::Request request(std::u16string_view text, std::size_t start) const {
        return {*program, source, text, start};
    }

    std::u16string source;
    Translation translation;
    std::shared_ptr<Program> program;
    std::vector<RE_Token_Name> names;
};

/// Answers the callouts of one search.
class FormRunner {
public:
    FormRunner(const CompiledPattern& pattern, std::u16string_view text)
        : pattern_(pattern), text_(text) {}

    CalloutResult operator()(const CalloutPlace& place) {
        const Translation::Form* form = formOf(place.label);
        if (!form) return CalloutResult::Continue;
        const bool passed = Callout{place.label[0]} == Callout::Reach
                                ? place.position == computedEnd_
                                : evaluate(*form, place);
        if (utIsInterruptPending()) return CalloutResult::Stop;
        return passed ? CalloutResult::Continue : CalloutResult::Backtrack;
    }

private:
    const Translation::Form* formOf(std::u16string_view label) const {
        if (label.size() < 2) return nullptr;
        std::size_t number = 0;
        for (const char16_t digit : label.substr(1)) number = number * 10 + (digit - u'0');
        const auto& forms = pattern_.translation.forms;
        return number < forms.size() ? &forms[number] : nullptr;
    }

    bool evaluate(const Translation::Form& form, const CalloutPlace& place) {
        const Match match{text_, place.whole, place.tokens, pattern_.names};
        switch (form.code->kind()) {
            case DynamicForm::Kind::Statement: form.code->run(match); return true;
            case DynamicForm::Kind::Condition: return form.code->test(match);
            case DynamicForm::Kind::Text: break;
        }
        const auto computed = form.code->text(match);
        if (!computed) return false;
        // Without a context, because the computed pattern may well come from the searched text.
        const CompiledPattern inner(*computed, form.flags, nullptr);
        computedEnd_ = innerMatcher_.matchHere(inner.request(text_, place.position));
        return computedEnd_.has_value();
    }

    const CompiledPattern& pattern_;
    std::u16string_view text_;
    Matcher innerMatcher_;
    std::optional<std::size_t> computedEnd_;
};

}  // namespace

struct RE_Results::Scratch : Matcher {};

RE_Results::RE_Results(RE_Tokens tokens) noexcept : readsTokens_(tokens == RE_Tokens::Read) {}
RE_Results::~RE_Results() = default;

struct RE_Tree::State : CompiledPattern {
    using CompiledPattern::CompiledPattern;
};

// Compiling takes about as long as interpreting this much text.
int RE_Tree::inlineThreshold = 2048;

RE_Tree::RE_Tree(std::u16string_view pattern, RE_Flags flags, RE_Context* context)
    : state_(std::make_unique<State>(pattern, flags, context)) {}

RE_Tree::RE_Tree(std::string_view pattern, bool ignoreCase)
    : RE_Tree(lcp_to_utf16(pattern), {.ignoreCase = ignoreCase}, nullptr) {}

RE_Tree::RE_Tree(RE_Tree&&) noexcept = default;
RE_Tree::~RE_Tree() = default;

std::size_t RE_Tree::tokenCount() const noexcept {
    return state_->program->tokenCount();
}

std::span<const RE_Token_Name> RE_Tree::treeNames() const noexcept {
    return state_->names;
}

void RE_Tree::dump() const {
    const Translation& translation = state_->translation;
    std::string text = "Pattern " + utf16_to_lcp(state_->source) + "\n";
    text += "    compiled as " + utf16_to_lcp(translation.pattern) + "\n";
    text += utSprintf("    tokens: %zu\n", tokenCount());
    for (const auto& [name, indexes] : treeNames()) {
        for (const std::size_t index : indexes) {
            text += utSprintf("    token %zu is named ", index + 1) + utf16_to_lcp(name) + "\n";
        }
    }
    for (std::size_t i = 0; i < translation.forms.size(); ++i) {
        text += utSprintf("    e%zu evaluates ", i);
        text += utf16_to_lcp(translation.forms[i].code->source()) + "\n";
    }
    utPuts(text);
}

bool RE_Tree::match(std::u16string_view text, std::size_t start, RE_Results& results) const {
    if (start >= text.size()) return false;
    if (!results.scratch_) results.scratch_ = std::make_unique<RE_Results::Scratch>();

    const auto search = [&](const CalloutHandler& handler) {
        return results.scratch_->search(state_->request(text, start), handler,
                                        results.readsTokens_ ? &results.tokens_ : nullptr);
    };
    std::optional<RE_Token> whole;
    if (state_->translation.forms.empty()) {
        whole = search(nullptr);
    } else {
        FormRunner runner(*state_, text);
        whole = search(std::ref(runner));
    }
    results.whole_ = whole.value_or(RE_Token{});
    return whole.has_value();
}

void RE_Tree::matchEach(std::u16string_view text, RE_Results& results,
                        const std::function<bool(const RE_Token&)>& found) const {
    if (results.readsTokens_ || !state_->translation.forms.empty()) {
        for (std::size_t start = 0; match(text, start, results); start = results.whole().end()) {
            if (!found(results.whole())) break;
        }
        return;
    }
    if (text.empty()) return;
    if (!results.scratch_) results.scratch_ = std::make_unique<RE_Results::Scratch>();
    results.scratch_->searchEach(state_->request(text, 0), found);
}

bool RE_Tree::match(std::u16string_view text) const {
    RE_Results results;
    return match(text, 0, results);
}

bool utRegexp(std::string_view name, std::string_view pattern) {
    return RE_Tree(pattern).match(lcp_to_utf16(name));
}
