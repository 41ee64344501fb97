// error, assert and rethrow.
#include "frame/handler.h"
#include "runtime/message_arguments.h"

namespace {

// Passed as the size both for a lone message and for a formatted one.
constexpr std::size_t messageBufferSize = 8192;

// Every path that reports the user's own error ends here. Callers rely on it not returning, since
// they have no code for that case.
[[noreturn]] void throwErrorStruct(ErrorDescription error) {
    Vantrel::KException::KExceptionEnvelope(std::move(error.identifier), std::move(error.message),
                                            error.stack)
        .DoThrow();
}

/// A lone text is the message as it stands; with more arguments it is a format.
ErrorDescription errorFromTexts(Arguments arguments) {
    std::string identifier = stringArgument(arguments[0]);
    if (utIsValidMessageIdentifier(identifier)) {
        // An identifier alone is refused, because there would be no message to show with it.
        if (arguments.size() < 2 || !kaIsChar(arguments[1])) {
            kaErrMsgIdAndTxt("KORVEX:error:badMessageArgument",
                             "A message identifier must be followed by another input argument, of "
                             "type char, representing the error text.");
        }
        checkIdentifierLength(identifier, "error");
        // Drops the identifier, so that from here on arguments[0] is the format in both remaining
        // cases.
        arguments = arguments.subspan(1);
    } else if (arguments.size() == 1) {
        // No formatting happens here, so a percent sign in "50% done" stays as written. The text
        // is read afresh from the array and only translated.
        return {.message = svXlate(kaGetString(arguments[0], messageBufferSize).text.c_str())};
    } else {
        // The text was not an identifier but the format itself, and must not be thrown as the
        // identifier.
        identifier.clear();
    }

    // Only the values after the format are tested; with an identifier and a message alone there
    // are none, and the span is empty.
    if (hasNumericMatrix(arguments.subspan(1))) {
        kaErrMsgIdAndTxt("KORVEX:error:nonScalarInput",
                         "Formatted arguments cannot be non-scalar numeric matrices.");
    }
    return {std::move(identifier), formatMessage(arguments, messageBufferSize)};
}

ErrorDescription errorFromStruct(Arguments arguments) {
    if (arguments.size() > 1) {
        kaErrMsgIdAndTxt("KORVEX:error:unexpectedArguments",
                         "Input arguments are not allowed after the message structure input.");
    }
    ErrorDescription error = validateErrorStruct(arguments[0], "error");
    // Translated here, unlike in rethrow, which passes on the message it got from the structure.
    error.message = std::string(svXlate(error.message.c_str()));
    return error;
}

/// Returns only when the first argument is empty.
void raiseErrorFromArguments(Arguments arguments) {
    // Comes before the type tests, so an empty array of any class raises nothing, whatever
    // arguments follow it.
    if (kaIsEmpty(arguments[0])) return;
    if (kaIsChar(arguments[0])) throwErrorStruct(errorFromTexts(arguments));
    if (kaIsStruct(arguments[0])) throwErrorStruct(errorFromStruct(arguments));
    kaErrMsgIdAndTxt("KORVEX:error:invalidMessageType",
                     "The message must be specified as either a string or a message structure.");
}

}  // namespace

void bnErrorFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 0, .minIn = 1, .maxIn = unlimited});
    raiseErrorFromArguments(argumentsOf(nrhs, prhs));
}

// Differs from bnErrorFcn only in letting the caller ask for one output.
void bnErrorOneOutputFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = unlimited});
    raiseErrorFromArguments(argumentsOf(nrhs, prhs));
}

void bnAssertFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 0, .minIn = 1, .maxIn = unlimited});
    // A number will not do: the double 1 is refused, and so is a logical array of several
    // elements.
    if (!kaIsLogical(prhs[0]) || !kaIsScalar(prhs[0])) {
        kaErrMsgIdAndTxt("KORVEX:assert:LogicalScalar",
                         "The condition input argument must be a scalar logical.");
    }
    // The message arguments are not examined when the condition holds, so mistakes in them show
    // only on failure.
    if (kaIsLogicalScalarTrue(prhs[0])) return;

    if (nrhs == 1) throwErrorStruct({"KORVEX:assert:failed", svXlate("Assertion failed.")});
    // Without this test raiseErrorFromArguments would return quietly for an empty message, and a
    // failed assertion would pass unnoticed.
    if (kaIsEmpty(prhs[1])) {
        kaErrMsgIdAndTxt("KORVEX:assert:emptyMessageNotAllowed",
                         "The input argument after the condition may not be empty.");
    }
    // Leaves out the condition, so what follows it is read just as error reads its arguments.
    raiseErrorFromArguments(argumentsOf(nrhs, prhs).subspan(1));
}

void bnRethrowFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 0, .minIn = 1, .maxIn = 1});
    if (!kaIsStruct(prhs[0])) {
        kaErrMsgIdAndTxt("KORVEX:rethrow:invalidInputType", "Input must be a structure.");
    }
    throwErrorStruct(validateErrorStruct(prhs[0], "rethrow"));
}
