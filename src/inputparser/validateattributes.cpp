// validateattributes(A, CLASSES, ATTRIBUTES, FUNC_NAME, VAR_NAME, ARG_POS)
#include <cstdint>
#include <string>

#include "frame/handler.h"
#include "inputparser/attributes.h"
#include "inputparser/parse_errors.h"

namespace {

/// Who asks, and about what. Each part is empty, or 0, when it was not given.
struct Subject {
    std::string functionName;
    std::string variableName;
    int position = 0;
};

/// The four forms of a message, by what is known of the subject.
struct MessageForms {
    BuiltinsMessage bare;
    BuiltinsMessage withName;
    BuiltinsMessage withNumber;
    BuiltinsMessage withBoth;
};

constexpr MessageForms typeMessage{
    VALIDATEATTRIBUTES_TYPE_STRING_NO_NAME_NO_NUMBER,
    VALIDATEATTRIBUTES_TYPE_STRING_NAME_NO_NUMBER,
    VALIDATEATTRIBUTES_TYPE_STRING_NO_NAME_NUMBER,
    VALIDATEATTRIBUTES_TYPE_STRING_NAME_AND_NUMBER,
};

constexpr MessageForms attributeMessage{
    VALIDATEATTRIBUTES_ATTRIBUTE_STRING_NO_NAME_NO_NUMBER,
    VALIDATEATTRIBUTES_ATTRIBUTE_STRING_NAME_NO_NUMBER,
    VALIDATEATTRIBUTES_ATTRIBUTE_STRING_NO_NAME_NUMBER,
    VALIDATEATTRIBUTES_ATTRIBUTE_STRING_NAME_AND_NUMBER,
};

template <class... Texts>
std::string describe(const Subject& subject, const MessageForms& forms, Texts... texts) {
    const char* name = subject.variableName.c_str();
    if (subject.variableName.empty()) {
        return subject.position == 0
                   ? formatCatalogueMessage(forms.bare, texts...)
                   : formatCatalogueMessage(forms.withNumber, subject.position, texts...);
    }
    return subject.position == 0
               ? formatCatalogueMessage(forms.withName, name, texts...)
               : formatCatalogueMessage(forms.withBoth, subject.position, name, texts...);
}

[[noreturn]] void reject(const Subject& subject, const char* identifierSuffix,
                         std::string message) {
    const std::string& function = subject.functionName;
    std::string identifier =
        "KORVEX:" + (function.empty() ? "" : function + ":") + identifierSuffix;
    throwNamedFuncError(
        makeNamedFuncException(std::move(identifier), std::move(message), function));
}

void checkValidateattributesArgs(Arguments arguments) {
    const auto require = [](bool holds, const char* mnemonic, const char* message) {
        if (holds) return;
        kaSimpleErrMsgIdAndTxt(std::string("KORVEX:validateattributes:") + mnemonic, message);
    };
    require(kaIsCell(arguments[1]), "badClassList", "CLASSES must be a cell array.");
    require(kaIsCell(arguments[2]), "badAttributeList", "ATTRIBUTES must be a cell array.");
    if (arguments.size() == 4) {
        require(kaIsChar(arguments[3]) || (kaIsDouble(arguments[3]) && kaIsScalar(arguments[3])),
                "badFunctionName",
                "Fourth argument must be a string to specify function name, or a scalar double to "
                "specify argument position.");
    }
    if (arguments.size() >= 5) {
        require(kaIsChar(arguments[3]), "badFunctionName", "Function name must be a string.");
        require(kaIsChar(arguments[4]), "badVariableName", "VARIABLE_NAME must be a string.");
    }
    if (arguments.size() == 6) {
        require(kaIsNumeric(arguments[5]) && kaGetNumberOfElements(arguments[5]) <= 1,
                "badArgPosition", "ARGUMENT_POSITION must be a numeric scalar or empty.");
    }
}

int argumentPosition(const kaArray* number) {
    const double value = kaGetScalar(number);
    const auto position = truncatedTo<std::int32_t>(value);
    if (position == value && value > 0) return *position;
    kaErrMsgIdAndTxt("KORVEX:validateattributes:badArgPosition",
                     "ARGUMENT_POSITION must be a positive integer greater than 0.");
}

/// From the arguments after the third.
Subject subjectOf(Arguments details) {
    if (details.empty()) return {};
    if (!kaIsChar(details[0])) return {.position = argumentPosition(details[0])};
    Subject subject{.functionName = kaArrayToStdString(details[0])};
    if (details.size() > 1) subject.variableName = kaArrayToStdString(details[1]);
    if (details.size() > 2 && !kaIsEmpty(details[2])) {
        subject.position = argumentPosition(details[2]);
    }
    return subject;
}

/// The text of an entry of either list; empty for one that is no text.
std::string entryText(const kaArray* entryOrNull) {
    constexpr std::size_t bufferSize = 65;
    return kaGetString(kaOrEmpty(entryOrNull), bufferSize).text;
}

std::string formatClassList(const kaArray* classes) {
    std::string list;
    const char* separator = "";
    for (const kaArray* entry : kaGetCells(classes)) {
        const std::string name = entryText(entry);
        list += std::exchange(separator, ", ");
        list += name == "numeric"
                    ? "double, single, uint8, uint16, uint32, uint64, int8, int16, int32, int64"
                    : name;
    }
    return list;
}

void checkClass(const kaArray* value, const kaArray* classes, const Subject& subject) {
    for (const kaArray* entry : kaGetCells(classes)) {
        if (kaIsA(value, entryText(entry))) return;
    }
    reject(subject, "invalidType",
           describe(subject, typeMessage, formatClassList(classes).c_str(),
                    kaGetClassName(value).c_str()));
}

void checkAttributes(const kaArray* value, const kaArray* attributes, const Subject& subject) {
    for (const kaArray* entry : kaGetCells(attributes)) {
        const Attribute* attribute = findAttribute(entryText(entry));
        if (!attribute) {
            kaWarningMsgIdAndTxt("KORVEX:validateattributes:attributeNotFound",
                                 "Failed to find attribute in list.");
        } else if (!attribute->holdsFor(value)) {
            reject(subject, attribute->identifierSuffix,
                   describe(subject, attributeMessage, ut_get_message(attribute->phrase)));
        }
    }
}

}  // namespace

void bnValidateattributesFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 0, .minIn = 3, .maxIn = 6});
    const Arguments arguments = argumentsOf(nrhs, prhs);
    checkValidateattributesArgs(arguments);
    const Subject subject = subjectOf(arguments.subspan(3));
    checkClass(prhs[0], prhs[1], subject);
    checkAttributes(prhs[0], prhs[2], subject);
}
