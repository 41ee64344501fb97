#include "strfun/regexp_context.h"

#include <algorithm>
#include <utility>

#include "korvex/console.h"
#include "korvex/interpreter.h"

#include "frame/handler.h"
#include "frame/registration.h"

namespace {

constexpr const char* evaluationError = "KORVEX:REGEXP:evaluation";
constexpr const char* parserWarning = "KORVEX:REGEXP:parser";
constexpr const char* thresholdSetting = "RegexpInlineThreshold";
constexpr std::size_t longestFailureMessage = 8191;

const kaArray* findWorkspaceVariable(std::string_view name) {
    for (const inWorkspace* workspace :
         {&inGetCurrentWS(), &inGetCallersWorkSpace(), &inGetGlobalWS()}) {
        if (const kaArray* value = inFindArrayInWS(*workspace, name)) return value;
    }
    return nullptr;
}

/// A copy, since the evaluation may change the variable.
ArrayPtr variableValue(const std::string& name) {
    if (const kaArray* value = findWorkspaceVariable(name)) {
        return ArrayPtr(kaCreateSharedDataCopy(value));
    }
    kaErrMsgIdAndTxt(evaluationError, "The variable '%s' no longer exists.", name.c_str());
}

/// Each word of `expression` that is the name of a variable, once.
std::vector<std::string> variablesNamedIn(std::u16string_view expression) {
    static const RE_Tree wordPattern("\\w*");
    std::vector<std::string> names;
    RE_Results word;
    while (wordPattern.match(expression, word.whole().end(), word)) {
        std::string name = utf16_to_lcp(word.whole().in(expression));
        // As a parameter, varargin would collect the arguments. The function captures it instead.
        if (name == "varargin" || !findWorkspaceVariable(name)) continue;
        if (std::ranges::find(names, name) == names.end()) names.push_back(std::move(name));
    }
    return names;
}

void setInlineThreshold(int value) {
    RE_Tree::inlineThreshold = std::max(value, 0);
    if (value >= 0) return;
    if (svFeature* entry = svFindFeatureEntry(thresholdSetting)) entry->value = 0;
    kaWarningMsgIdAndTxt(parserWarning,
                         "The regexp inline threshold must not be negative.  Using zero instead.");
}

}  // namespace

void registerRegexpSettings() {
    if (svIsFeatureRegistered(thresholdSetting)) return;
    svRegisterOneArg(thresholdSetting, RE_Tree::inlineThreshold, setInlineThreshold);
}

// Another error may overtake a failed evaluation, whose interrupt must not outlive the call.
Regexp_Builtin_Ctx::~Regexp_Builtin_Ctx() {
    if (failure_) utInterruptState::SetInterruptPending(failure_->savedPending);
}

void Regexp_Builtin_Ctx::run(const std::function<void()>& work) {
    utLongjmpIfInterruptPending();
    {
        const utInterruptMode mode(utInterruptMode::Deferred);
        work();
        rethrowEvaluationFailure();
    }
    utLongjmpIfInterruptPending();
}

std::unique_ptr<RE_Context> Regexp_Builtin_Ctx::clone() {
    auto context = std::make_unique<Regexp_Builtin_Ctx>();
    context->root_ = root_;
    return context;
}

void Regexp_Builtin_Ctx::warn(std::size_t position, std::string_view message) {
    if (!warnings_) return;
    std::string marker(std::max<std::size_t>(text_.size(), 1), ' ');
    marker[std::min(position, marker.size() - 1)] = '|';
    const ioWarningWrappingDisablor keepLines;
    utIssueWarning(parserWarning,
                   std::string(message) + "\n\t" + expressionText() + "\n\t" + marker + "\n");
}

RE_Evaluation_IO Regexp_Builtin_Ctx::create_unique_var(std::string_view base) {
    const std::string stem = "regexp_internal_" + std::string(base);
    std::string name = stem;
    for (std::size_t counter = 0; isWholeWordIn(name) || findWorkspaceVariable(name); ++counter) {
        name = stem + "_" + std::to_string(counter);
    }
    return lcp_to_utf16(name);
}

void Regexp_Builtin_Ctx::create_fcn(const RE_Evaluation_IO& expression,
                                    const RE_Evaluation_Inputs& parameters) {
    inputs_ = variablesNamedIn(expression);
    std::string list;
    const auto add = [&](const std::string& name) { list += (list.empty() ? "" : ",") + name; };
    for (const auto& parameter : parameters) add(utf16_to_lcp(parameter));
    std::ranges::for_each(inputs_, add);

    fcn_.reset();
    evaluate(
        [&] { fcn_.reset(inAnonymousFunction("@(" + list + ")" + utf16_to_lcp(expression))); });
}

std::optional<RE_Evaluation_IO> Regexp_Builtin_Ctx::evaluate_string(
    const RE_Evaluation_Inputs& values) {
    const ArrayPtr result = invokeEvaluation(values);
    if (!result) return std::nullopt;
    if (kaIsChar(result) && kaGetM(result) <= 1) return RE_Evaluation_IO(kaGetChars(result));
    failEvaluationResult("string");
    return std::nullopt;
}

bool Regexp_Builtin_Ctx::evaluate_bool(const RE_Evaluation_Inputs& values) {
    const ArrayPtr result = invokeEvaluation(values);
    if (!result) return false;
    if (kaIsScalar(result) && (kaIsNumeric(result) || kaIsLogical(result))) {
        return kaGetScalar(result) != 0;
    }
    failEvaluationResult("logical");
    return false;
}

void Regexp_Builtin_Ctx::evaluate_script(const RE_Evaluation_IO& script,
                                         const RE_Evaluation_Inputs& names,
                                         const RE_Evaluation_Inputs& values) {
    evaluate([&] {
        const ScopeExit clearVariables([&] {
            for (const auto& name : names) inClearArrayInCurrentWS(utf16_to_lcp(name));
        });
        for (std::size_t i = 0; i < names.size(); ++i) {
            inAssignInWS(inGetCurrentWS(), utf16_to_lcp(names[i]),
                         ArrayPtr(kaCreateString_UTF16(values[i])));
        }
        if (!inEvalCmd(utf16_to_lcp(script))) {
            failEvaluation(kaGetLastErrIdAndMsgAndStack().message);
        }
    });
}

std::string Regexp_Builtin_Ctx::expressionText() const {
    return utf16_to_lcp(RE_Translate::makeWhitespaceSpaces(text_));
}

bool Regexp_Builtin_Ctx::isWholeWordIn(const std::string& name) const {
    return RE_Tree("\\<" + name + "\\>").match(text_);
}

ArrayPtr Regexp_Builtin_Ctx::invokeEvaluation(const RE_Evaluation_Inputs& values) {
    ArrayPtr result;
    if (!fcn_) return result;
    evaluate([&] {
        std::vector<ArrayPtr> owned;
        for (const auto& value : values) owned.emplace_back(kaCreateString_UTF16(value));
        for (const auto& name : inputs_) owned.push_back(variableValue(name));
        std::vector<const kaArray*> arguments(owned.begin(), owned.end());
        kaArray* output = nullptr;
        kaInvokeFunctionHandle(fcn_, 1, &output, static_cast<int>(arguments.size()),
                               arguments.data());
        result.reset(output);
    });
    return result;
}

void Regexp_Builtin_Ctx::evaluate(const std::function<void()>& action) {
    if (utIsInterruptPending()) return;
    Vantrel::System::trapError(
        [&] {
            const ErrorModeScope trapped(ErrorMode::Trapped);
            // The user's code may loop for ever, so Ctrl-C must reach it.
            const utInterruptMode mode(root_->callerIsInterruptible_ ? utInterruptMode::Enabled
                                                                     : utInterruptMode::Deferred);
            action();
        },
        [&](const Vantrel::System::IUserException& error) { failEvaluation(error.message()); });
}

void Regexp_Builtin_Ctx::failEvaluation(const std::string& reason) {
    markEvaluationFailed(utSprintf(svXlate("Evaluation of '%s' failed: \n\n%s"),
                                   expressionText().c_str(), reason.c_str()));
}

void Regexp_Builtin_Ctx::failEvaluationResult(const char* expected) {
    markEvaluationFailed(utSprintf(svXlate("Evaluation of '%s' did not produce a %s."),
                                   expressionText().c_str(), expected));
}

void Regexp_Builtin_Ctx::markEvaluationFailed(std::string_view message) {
    if (root_->failure_) return;
    root_->failure_ = {std::string(utCutText(message, longestFailureMessage)),
                       utInterruptState::SetInterruptPending(true)};
}

void Regexp_Builtin_Ctx::rethrowEvaluationFailure() {
    const auto failure = std::exchange(failure_, std::nullopt);
    if (!failure) return;
    utInterruptState::SetInterruptPending(failure->savedPending);
    kaSimpleErrMsgIdAndTxt(evaluationError, failure->message);
}
