// warning: the choice between its forms, the form that issues a message, and its features.
#include "frame/handler.h"
#include "frame/registration.h"
#include "runtime/message_arguments.h"
#include "runtime/warning_settings.h"

namespace {

constexpr std::size_t messageBufferSize = 2048;

void checkIdentifiedForm(std::string_view identifier, Arguments arguments) {
    if (arguments.size() < 2) {
        kaErrMsgIdAndTxt("KORVEX:warning:missingMessageArgument",
                         "When the first input is a message identifier, a second input\n"
                         "(the warning text) is required.");
    }
    if (!kaIsChar(arguments[1])) {
        kaErrMsgIdAndTxt("KORVEX:warning:badMessageArgument",
                         "When the first input is a message identifier, the second input\n"
                         "must be a string.");
    }
    checkIdentifierLength(identifier, "warning");
}

/// `warning(identifier, 'off')` is almost surely a slip for `warning('off', identifier)`.
void warnIfOutOfOrder(std::string_view word, Arguments arguments) {
    if (arguments.size() != 2 || !namesWarnings(word)) return;
    const std::string second = utLowerCase(kaArray2String(arguments[1]).value_or(""));
    if (second != "query" && second != "on" && second != "off") return;
    kaWarningMsgIdAndTxt("KORVEX:warning:inputsOutOfOrder",
                         "Inputs to WARNING might be out of order. The 'on', 'off', or 'query'\n"
                         "option should be the first input to WARNING.");
}

std::string formatWarning(Arguments formatAndValues) {
    if (hasNumericMatrix(formatAndValues.subspan(1))) {
        kaErrMsgIdAndTxt("KORVEX:warning:nonScalarInput",
                         "Formatted arguments to WARNING cannot be non-scalar numeric matrices.");
    }
    return formatMessage(formatAndValues, messageBufferSize);
}

/// `word` is the text of the first argument.
void issueMessage(const std::string& word, Arguments arguments) {
    const bool identified = utIsValidMessageIdentifier(word);
    if (identified) checkIdentifiedForm(word, arguments);
    warnIfOutOfOrder(word, arguments);

    if (word.empty()) {
        utSetLastWarningMsg("", "");
    } else if (identified) {
        utIssueWarning(word, formatWarning(arguments.subspan(1)));
    } else if (arguments.size() > 1) {
        utIssueWarning("", formatWarning(arguments));
    } else {
        utIssueWarning("", svXlate(kaGetString(arguments[0], messageBufferSize).text.c_str()));
    }
}

void ResetLastPrintedWarning(int nlhs, kaArray*[], int nrhs, const kaArray*[]) {
    checkCounts(nlhs, nrhs, {});
    utSetLastPrintedWarningId("");
}

}  // namespace

void bnWarningFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 2, .maxIn = unlimited});
    if (nrhs > 0 && kaIsStruct(prhs[0])) {
        if (nlhs > 1) kaErrMsg(HostMessage::TooManyOutputs);
        if (nrhs > 1) {
            kaErrMsgIdAndTxt(
                "KORVEX:warning:illegalSecondArgument",
                "When the first input is a structure, subsequent inputs are not allowed.");
        }
        return setWarningStatesFromStruct(prhs[0]);
    }
    if (nrhs > 0 && !kaIsChar(prhs[0])) {
        kaErrMsgIdAndTxt("KORVEX:warning:invalidFirstInputType",
                         "First input must be a string or a structure.");
    }

    const Arguments arguments = argumentsOf(nrhs, prhs);
    const std::string word = nrhs > 0 ? stringArgument(prhs[0]) : "query";
    if (runWarningSetting(word, {plhs, static_cast<std::size_t>(nlhs)}, arguments)) return;
    if (nlhs > 0) bnLastWarningFcn(nlhs, plhs, 0, nullptr);
    issueMessage(word, arguments);
}

void registerWarningFeatures() {
    if (!svIsFeatureRegistered("AllWarningsCanBeErrors")) {
        svRegisterFeature("AllWarningsCanBeErrors", 0, nullptr, nullptr);
    }
    if (!svIsFeatureRegistered("ResetLastPrintedWarning")) {
        svRegisterFeature("ResetLastPrintedWarning", 0, nullptr, ResetLastPrintedWarning);
    }
}
