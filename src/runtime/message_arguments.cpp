#include "runtime/message_arguments.h"

namespace {

[[noreturn]] void raiseFor(std::string_view caller, std::string_view mnemonic,
                           std::string_view message) {
    kaSimpleErrMsgIdAndTxt("KORVEX:" + std::string(caller) + ":" + std::string(mnemonic), message);
}

/// The empty text for a field that is missing; nothing for one that is not text.
std::optional<std::string> textField(const kaArray* record, std::string_view name) {
    const kaArray* value = kaGetField(record, 0, name);
    return value ? kaArray2String(value) : std::string();
}

void validateFrame(const kaArray* stack, std::size_t index, std::string_view caller) {
    const auto field = [&](std::string_view name) {
        return kaOrEmpty(kaGetField(stack, index, name));
    };
    if (!kaIsChar(field("file"))) {
        raiseFor(caller, "badStackFile",
                 R"(The field "file" of the field "stack" must contain a string.)");
    }
    if (!kaIsChar(field("name"))) {
        raiseFor(caller, "badStackName",
                 R"(The field "name" of the field "stack" must contain a string.)");
    }
    if (const kaArray* line = field("line"); !kaIsDouble(line) || !kaIsScalar(line)) {
        raiseFor(caller, "badStackLine",
                 R"(The field "line" of the field "stack" must contain a scalar double.)");
    }
}

}  // namespace

ErrorDescription validateErrorStruct(const kaArray* record, std::string_view caller) {
    if (!kaIsScalar(record)) raiseFor(caller, "nonScalarInput", "Input structure must be scalar.");

    auto identifier = textField(record, "identifier");
    if (!identifier || !(identifier->empty() || utIsValidMessageIdentifier(*identifier))) {
        raiseFor(caller, "badIdentifier",
                 R"(Field "identifier" of input structure must contain a valid KORVEX message )"
                 "identifier.");
    }
    auto message = textField(record, "message");
    if (!message) {
        raiseFor(caller, "badMessage",
                 R"(Field "message" of input structure must contain a string.)");
    }
    const kaArray* stack = kaGetField(record, 0, "stack");
    if (stack) validateErrorStack(stack, caller);
    return {std::move(*identifier), std::move(*message), stack};
}

void validateErrorStack(const kaArray* stack, std::string_view caller) {
    if (!kaIsStruct(stack) && !kaIsObject(stack)) {
        raiseFor(caller, "badStack",
                 R"(The field "stack" of the input structure must contain a structure.)");
    }
    if (kaGetNumberOfDimensions(stack) != 2 || kaGetN(stack) != 1) {
        raiseFor(caller, "badStack", R"(The field "stack" must be an m-by-1 array.)");
    }
    for (const char* name : {"file", "name", "line"}) {
        if (!kaGetFieldNumber(stack, name)) {
            raiseFor(caller, "badStackFile",
                     R"(The field "stack" must contain the fields: "file", "name", "line".)");
        }
    }
    for (std::size_t i = 0; i < kaGetM(stack); ++i) validateFrame(stack, i, caller);
}

void checkIdentifierLength(std::string_view identifier, std::string_view caller) {
    if (identifier.size() <= maxIdentifierLength) return;
    raiseFor(
        caller, "identifierTooLong",
        utSprintf("The specified identifier is longer than the maximum allowed %zu characters.",
                  maxIdentifierLength));
}

bool hasNumericMatrix(Arguments values) {
    return std::ranges::any_of(values, [](const kaArray* value) {
        return kaIsNumeric(value) && (kaGetM(value) > 1 || kaGetN(value) > 1);
    });
}

std::string formatMessage(Arguments formatAndValues, std::size_t bufferSize) {
    return kaGetString(callHandler(bnSprintfFcn, formatAndValues), bufferSize).text;
}
