// K code inside a pattern or a replacement.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/regex.h"

#include "regex/tokens.h"

namespace korvex::regex {

/// Whether the dynamic forms of a text with these flags may run.
inline bool mayEvaluate(RE_Flags flags, const RE_Context* context) {
    return flags.evaluation && context && context->allow_evaluation();
}

/// The code that starts at `begin` of `text`, up to the brace that closes it. Raises an error when
/// there is no such brace.
std::u16string_view codeAt(std::u16string_view text, std::size_t begin);

/// Code, ready to run. Its token references have become variables, which are given the tokens as
/// values: no searched text is ever parsed.
class DynamicForm {
public:
    enum class Kind { Statement, Text, Condition };

    DynamicForm(Kind kind, std::u16string_view code, RE_Context& parent);
    DynamicForm(const DynamicForm&) = delete;

    Kind kind() const noexcept { return kind_; }
    std::u16string_view source() const noexcept { return source_; }

    void run(const Match& match);
    /// Nothing when the evaluation failed.
    std::optional<std::u16string> text(const Match& match);
    bool test(const Match& match);

private:
    const RE_Evaluation_IO& variableFor(std::u16string_view reference);
    RE_Evaluation_Inputs valuesFor(const Match& match) const;
    void bindVariables();

    Kind kind_;
    std::u16string source_;
    std::unique_ptr<RE_Context> context_;
    RE_Evaluation_IO code_;
    std::vector<std::u16string_view> references_;  // Into `source_`, one for each variable.
    RE_Evaluation_Inputs variables_;
    bool bound_ = false;
};

}  // namespace korvex::regex
