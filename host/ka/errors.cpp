// Raising errors, and the record of the last one.
#include "korvex/ka.h"

#include "ut/hooks.h"

using Vantrel::KException::KExceptionEnvelope;
using Vantrel::System::IUserException;

namespace {

LastError lastError;
ErrorMode errorMode = ErrorMode::Normal;

ArrayPtr currentStack() {
    const auto frames = korvex::ut::callStack();
    ArrayPtr stack(kaCreateStackStruct(frames.size()));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        kaSetField(stack.get(), i, "file", kaCreateString(frames[i].file));
        kaSetField(stack.get(), i, "name", kaCreateString(frames[i].name));
        kaSetField(stack.get(), i, "line", kaCreateDoubleScalar(frames[i].line));
    }
    return stack;
}

/// A copy of `given`, or the current stack. An error matters more than its stack, so when the
/// heap is exhausted there is none.
ArrayPtr stackIfAffordable(const kaArray* given) {
    try {
        return given ? ArrayPtr(kaCreateSharedDataCopy(given)) : currentStack();
    } catch (const IUserException&) {
        return nullptr;
    }
}

/// `label` as a link to the innermost frame of a stack, if it has one.
std::string linkedToTop(const kaArray* stack, const std::string& label) {
    if (!stack || kaIsEmpty(stack)) return label;
    const std::string file = kaArrayToStdString(kaGetField(stack, 0, "file"));
    const int line = kaGetScalarInt(kaGetField(stack, 0, "line"));
    return ut_sprintm(utLinkStartMessage, file.c_str(), line) + label +
           ut_get_message(utLinkEndMessage);
}

}  // namespace

void kaErrMsg(HostMessage message) {
    KExceptionEnvelope(korvex::ut::exceptionFor(message), nullptr).DoThrow();
}

void kaErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string message = utVSprintf(format, arguments);
    va_end(arguments);
    kaSimpleErrMsgIdAndTxt(identifier, message);
}

void kaSimpleErrMsgIdAndTxt(std::string_view identifier, std::string_view message) {
    KExceptionEnvelope(std::string(identifier), std::string(message)).DoThrow();
}

void kaWarningMsgIdAndTxt(const char* identifier, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string message = utVSprintf(format, arguments);
    va_end(arguments);
    utIssueWarning(identifier, message);
}

kaArray* kaCreateStackStruct(std::size_t count) {
    return kaCreateStructMatrix(count, 1, {"file", "name", "line"});
}

const LastError& kaGetLastErrIdAndMsgAndStack() noexcept {
    return lastError;
}

void kaSetLastErrIdAndMsgAndStack(std::string_view identifier, std::string_view message,
                                  const kaArray* stack) {
    lastError = {std::string(identifier), std::string(message),
                 stack ? stackIfAffordable(stack) : nullptr};
}

void kaSetLastErrIdAndMsg(std::string_view identifier, std::string_view message) {
    lastError = {std::string(identifier), std::string(message), std::move(lastError.stack)};
}

ErrorMode kaGetErrorMode() noexcept {
    return errorMode;
}

void kaSetErrorMode(ErrorMode mode) noexcept {
    errorMode = mode;
}

namespace Vantrel::KException {

KExceptionEnvelope::KExceptionEnvelope(std::string identifier, std::string message,
                                       const kaArray* stack)
    : IUserException(std::move(identifier), std::move(message)),
      stack_(std::make_shared<const ArrayPtr>(stackIfAffordable(stack))) {}

KExceptionEnvelope::KExceptionEnvelope(const IUserException& error, const kaArray* stack)
    : KExceptionEnvelope(error.identifier(), error.message(), stack) {
    functionName_ = error.functionName();
}

std::string KExceptionEnvelope::GetErrorMessage(bool hyperlinks) const {
    if (functionName_.empty()) return message();
    return (hyperlinks ? linkedToTop(stack(), functionName_) : functionName_) + ": " + message();
}

void KExceptionEnvelope::record() const {
    kaSetLastErrIdAndMsgAndStack(identifier(), GetErrorMessage(utPrintfIsHot()), stack());
}

void KExceptionEnvelope::DoThrow() const {
    if (errorMode != ErrorMode::Unrecorded) record();
    throw *this;
}

}  // namespace Vantrel::KException
