// lasterr, lasterror and lastwarn. Each answers with the state from before the change it makes.
#include "frame/handler.h"
#include "runtime/message_arguments.h"

namespace {

void checkMessageIdentifier(const std::string& text) {
    if (text.empty() || utIsValidMessageIdentifier(text)) return;
    kaErrMsgIdAndTxt("KORVEX:badMessageIdentifier", "'%s' is not a valid message identifier.",
                     text.c_str());
}

/// The arguments `message` or `message, identifier`; nothing when there are none.
std::optional<IdentifiedMessage> replacementFrom(Arguments arguments) {
    if (arguments.empty()) return std::nullopt;
    IdentifiedMessage replacement{.message = stringArgument(arguments[0])};
    if (arguments.size() > 1) replacement.identifier = stringArgument(arguments[1]);
    checkMessageIdentifier(replacement.identifier);
    return replacement;
}

/// Keeps the label of the host's link to a position in a file, and drops the markup around it.
std::string withoutHyperlink(const std::string& message) {
    constexpr auto npos = std::string_view::npos;
    const std::string_view marker = ut_get_message(utLinkEndMessage);
    const std::string_view opening = ut_get_message(utLinkStartMessage);
    const std::string_view head = opening.substr(0, opening.find('%'));
    // Past the last conversion and the quote that closes it.
    const std::string_view tail = opening.substr(opening.rfind('%') + 3);

    const std::size_t labelEnd = message.find(marker);
    if (labelEnd == npos) return message;
    const std::string_view beforeMarker(message.data(), labelEnd);
    const std::size_t linkStart = beforeMarker.find(head);
    const std::size_t tailStart = beforeMarker.find(tail, linkStart);
    if (tailStart == npos) return message;

    std::string plain = message;
    plain.erase(labelEnd, marker.size());
    return plain.erase(linkStart, tailStart + tail.size() - linkStart);
}

kaArray* lastErrorStruct() {
    const LastError& last = kaGetLastErrIdAndMsgAndStack();
    const kaArray* stack = last.stack;
    if (stack) validateErrorStack(stack, "lasterror");
    return createStruct({
        {"message", kaCreateString(last.message)},
        {"identifier", kaCreateString(last.identifier)},
        {"stack", stack ? kaCreateSharedDataCopy(stack) : kaCreateStackStruct(0)},
    });
}

void setLastError(const kaArray* argument) {
    ErrorDescription error;
    if (kaIsStruct(argument) || kaIsObject(argument)) {
        if (!kaIsEmpty(argument)) error = validateErrorStruct(argument, "lasterror");
    } else if (!utEqualsIgnoringCase(kaArray2String(argument).value_or(""), "reset")) {
        kaErrMsgIdAndTxt("KORVEX:lasterror:nonStructureInput",
                         "Input must be a structure or the string 'reset'.");
    }
    kaSetLastErrIdAndMsgAndStack(error.identifier, error.message, error.stack);
}

}  // namespace

void bnLastErrorMessageFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 2, .maxIn = 2});
    const bool keepLinks = nrhs > 0 && stringArgument(prhs[0]) == "-hotlinks";
    const auto replacement = replacementFrom(argumentsOf(nrhs, prhs).subspan(keepLinks ? 1 : 0));

    const LastError& last = kaGetLastErrIdAndMsgAndStack();
    if (nlhs > 0 || !replacement) {
        plhs[0] = kaCreateString(keepLinks ? last.message : withoutHyperlink(last.message));
    }
    if (nlhs > 1) plhs[1] = kaCreateString(last.identifier);
    if (replacement) kaSetLastErrIdAndMsg(replacement->identifier, replacement->message);
}

void bnLasterrorFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .maxIn = 1});
    if (nlhs > 0 || nrhs == 0) plhs[0] = lastErrorStruct();
    if (nrhs > 0) setLastError(prhs[0]);
}

void bnLastWarningFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 2, .maxIn = 2});
    const auto replacement = replacementFrom(argumentsOf(nrhs, prhs));

    const IdentifiedMessage& last = utGetLastWarningMsg();
    if (nlhs > 0 || !replacement) plhs[0] = kaCreateString(last.message);
    if (nlhs > 1) plhs[1] = kaCreateString(last.identifier);
    if (replacement) utSetLastWarningMsg(replacement->identifier, replacement->message);
}
