#include "pathfs/shell_commands.h"

#include "korvex/interpreter.h"

std::string shellOperand(std::string_view name) {
    std::string word = " '";
    for (const char c : name) {
        if (c == '\'') {
            word += R"('\'')";
        } else {
            word += c;
        }
    }
    return word + '\'';
}

std::optional<std::string> failureOfCommand(const std::string& command) {
    const ArrayPtr text(kaCreateString(command + " </dev/null"));
    const kaArray* input = text;
    kaArray* outputs[2] = {};
    inCallFcn(2, outputs, 1, &input, "unix");
    const ArrayPtr status(outputs[0]), printed(outputs[1]);

    if (kaGetScalar(status) == 0) return std::nullopt;
    if (!kaIsEmpty(printed)) return kaArrayToStdString(printed);
    return utSprintf("The command failed with status %d", kaGetScalarInt(status));
}
