// How the pattern builtins evaluate the K code in patterns and replacements.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/ka.h"
#include "korvex/regex.h"

/// A builtin makes one root context for its call, and the engine clones it for each dynamic form.
/// An evaluation that fails makes an interrupt pending, which stops the engine and the builtin's
/// loops; the root then turns that back into the error.
class Regexp_Builtin_Ctx final : public RE_Context {
public:
    Regexp_Builtin_Ctx() = default;
    Regexp_Builtin_Ctx(const Regexp_Builtin_Ctx&) = delete;
    ~Regexp_Builtin_Ctx() override;

    /// Whether the parser's warnings are shown. Clones never show them.
    void setWarnings(bool on) noexcept { warnings_ = on; }

    /// Runs the builtin's work, which must return early once an interrupt is pending. Then raises
    /// the first failed evaluation, or the user's interrupt.
    void run(const std::function<void()>& work);

    bool allow_evaluation() const override { return true; }
    std::unique_ptr<RE_Context> clone() override;
    void set_string(std::u16string_view text) override { text_ = text; }
    void warn(std::size_t position, std::string_view message) override;
    RE_Evaluation_IO create_unique_var(std::string_view base) override;
    void create_fcn(const RE_Evaluation_IO& expression,
                    const RE_Evaluation_Inputs& parameters) override;
    std::optional<RE_Evaluation_IO> evaluate_string(const RE_Evaluation_Inputs& values) override;
    bool evaluate_bool(const RE_Evaluation_Inputs& values) override;
    void evaluate_script(const RE_Evaluation_IO& script, const RE_Evaluation_Inputs& names,
                         const RE_Evaluation_Inputs& values) override;

private:
    struct Failure {
        std::string message;
        bool savedPending;  ///< Whether the user's own interrupt was pending before it.
    };

    std::string expressionText() const;
    bool isWholeWordIn(const std::string& name) const;
    /// Null when the evaluation failed, or did not take place.
    ArrayPtr invokeEvaluation(const RE_Evaluation_Inputs& values);
    /// Runs K code, unless an interrupt is pending. Its error becomes a failed evaluation.
    void evaluate(const std::function<void()>& action);

    void failEvaluation(const std::string& reason);
    void failEvaluationResult(const char* expected);
    void markEvaluationFailed(std::string_view message);
    void rethrowEvaluationFailure();

    Regexp_Builtin_Ctx* root_ = this;
    bool warnings_ = false;
    std::u16string_view text_;
    ArrayPtr fcn_;
    std::vector<std::string> inputs_;  // The variables that the expression names.

    // Used on the root only.
    bool callerIsInterruptible_ = utIsInterruptEnabled();
    std::optional<Failure> failure_;
};
