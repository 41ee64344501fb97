#include "inputparser/argument_sets.h"

#include "korvex/interpreter.h"
#include "korvex/oxs.h"

namespace {

// An input that an optional argument refuses goes on to the parameters. Their error is the one to
// show only once it is clear that the caller did mean parameters.
constexpr int doubtfulParameterPrecedence = 3;
constexpr int optionalPrecedence = 4;
constexpr int parameterPrecedence = 5;
constexpr int requiredPrecedence = 10;

constexpr char allowedFieldsText[] =
    "Input to '%s' is only allowed to have 'validator', 'default', and 'name' fields.";

template <class... Values>
ParseOutcome failure(const ParseContext& context, std::string identifier, BuiltinsMessage message,
                     Values... values) {
    return makeErrorOutcome(std::move(identifier), formatCatalogueMessage(message, values...),
                            context.functionName);
}

bool hasField(const kaArray* record, std::string_view name) {
    return kaGetFieldNumber(record, name).has_value();
}

/// What the validator answers, or null when it says nothing. Its errors are not recorded.
ArrayPtr callValidator(const kaArray* validator, const kaArray* value) {
    const ErrorModeScope unrecorded(ErrorMode::Unrecorded);
    kaArray* answer = nullptr;
    kaInvokeFunctionHandle(validator, 0, &answer, 1, &value);
    return ArrayPtr(answer);
}

bool isApproval(const kaArray* answer) {
    return kaIsScalar(answer) && kaIsPlain(answer) && kaGetScalar(answer) > 0;
}

}  // namespace

bool ParseContext::expands(const kaArray* value) const {
    return structExpand && (kaIsStruct(value) || omIsOXS(value));
}

// ---- All kinds ----------------------------------------------------------------------------------

void argument_set::add(serializable_argument_list& arguments, argument record) {
    std::string name = record.name;
    arguments.add(std::move(record));
    addName(std::move(name));
}

void argument_set::addName(std::string name) {
    if (!inIsValidName(name)) raiseNotAValidFieldName();
    names_.push_back(std::move(name));
}

void argument_set::replace(serializable_argument_list& arguments, const kaArray* definitions) {
    arguments.removeNames(names_);
    names_.clear();
    checkStruct(definitions);

    std::vector<std::string> names;
    for (std::size_t i = 0; i < kaGetNumberOfElements(definitions); ++i) {
        argument record = argument::fromStructElement(definitions, i);
        names.push_back(record.name);
        arguments.add(std::move(record));
    }
    names_ = std::move(names);
}

void argument_set::checkStruct(const kaArray* definitions) const {
    if (!hasField(definitions, "default") || !hasField(definitions, "name")) {
        raiseBadStruct("KORVEX:InputParser:TooFewFields",
                       "Input to '%s' must have a 'default' field and a 'name' field.");
    }
    const std::size_t fields = kaGetNumberOfFields(definitions);
    if (fields > 3) raiseBadStruct("KORVEX:InputParser:TooManyFields", allowedFieldsText);
    if (fields == 3 && !hasField(definitions, "validator")) {
        raiseBadStruct("KORVEX:InputParser:BadField", allowedFieldsText);
    }
}

void argument_set::raiseBadStruct(const char* identifier, const char* format) const {
    kaErrMsgIdAndTxt(identifier, format, setName_);
}

void argument_set::initDefaults(ParseContext& context) const {
    for (const std::string& name : names_) {
        context.results.setResult(name, context.arguments.find(name)->defaultValue.get());
        context.results.addUsingDefault(name);
    }
}

ParseOutcome argument_set::accept(ParseContext& context, const std::string& name,
                                  const kaArray* value) const {
    const argument record = *context.arguments.find(name);
    ParseOutcome outcome = validateValue(context, record, value);
    if (!outcome.failed()) {
        context.results.setResult(record.name, value);
        context.results.removeUsingDefault(record.name);
    }
    return outcome;
}

ParseOutcome argument_set::validateValue(const ParseContext& context, const argument& record,
                                         const kaArray* value) const {
    const kaArray* validator = record.validator.get();
    if (kaIsEmpty(validator)) return defaultValidation(context, record.name, value);
    checkValidator(validator);

    ParseOutcome raised;
    const ArrayPtr answer = Vantrel::System::trapError(
        [&] { return callValidator(validator, value); },
        [&](const Vantrel::System::IUserException& error) {
            raised = failure(context, error.identifier(), INPUTPARSER_FAILEDVALIDATION_ERROR,
                             record.name.c_str(), error.message().c_str());
            return ArrayPtr();
        });
    if (raised.failed()) return raised;
    if (!answer || isApproval(answer)) return {};
    return failure(context, "KORVEX:InputParser:ArgumentFailedValidation",
                   INPUTPARSER_FAILEDVALIDATION_NOERROR, record.name.c_str(),
                   kaFunctionHandleToString(validator).c_str());
}

ParseOutcome argument_set::defaultValidation(const ParseContext&, const std::string&,
                                             const kaArray*) const {
    return {};
}

// ---- Required arguments -------------------------------------------------------------------------

ParseOutcome RequiredArguments::parse(ParseContext& context) const {
    for (std::size_t i = 0; i < names().size(); ++i) {
        ParseOutcome outcome =
            context.inputs.empty()
                ? failure(context, "KORVEX:minrhs", INPUTPARSER_NOTENOUGHINPUTARGUMENTS)
                : accept(context, names()[i], context.inputs.front());
        if (outcome.failed()) return std::move(outcome).withPrecedence(requiredPrecedence);
        context.popInput();
    }
    return {};
}

void RequiredArguments::checkStruct(const kaArray* definitions) const {
    if (!hasField(definitions, "name")) {
        raiseBadStruct("KORVEX:InputParser:TooFewFields",
                       "Input to '%s' must have a 'name' field.");
    }
    const std::size_t fields = kaGetNumberOfFields(definitions);
    const std::size_t known =
        1 + hasField(definitions, "default") + hasField(definitions, "validator");
    if (fields > known) {
        raiseBadStruct(
            known == 3 ? "KORVEX:InputParser:TooManyFields" : "KORVEX:InputParser:BadFields",
            allowedFieldsText);
    }
}

// ---- Optional arguments -------------------------------------------------------------------------

ParseOutcome OptionalArguments::parse(ParseContext& context) const {
    initDefaults(context);
    for (std::size_t i = 0; i < names().size() && !context.inputs.empty(); ++i) {
        ParseOutcome outcome = accept(context, names()[i], context.inputs.front());
        if (outcome.failed()) return std::move(outcome).withPrecedence(optionalPrecedence);
        context.popInput();
    }
    return {};
}

ParseOutcome OptionalArguments::defaultValidation(const ParseContext& context,
                                                  const std::string& name,
                                                  const kaArray* value) const {
    constexpr char identifier[] = "KORVEX:InputParser:ArgumentFailedDefaultValidation";
    if (kaIsChar(value)) {
        return failure(context, identifier, INPUTPARSER_FAILED_DEFAULT_VALIDATION_OPTIONAL,
                       kaArrayToStdString(value).c_str(), name.c_str());
    }
    if (context.expands(value)) {
        return failure(context, identifier, INPUT_PARSER_FAILED_DEFAULT_VALIDATION_STRUCT,
                       name.c_str());
    }
    return {};
}

// ---- Parameters ---------------------------------------------------------------------------------

ParseOutcome ParamValueArguments::parse(ParseContext& context) const {
    initDefaults(context);
    int precedence = doubtfulParameterPrecedence;
    while (!context.inputs.empty()) {
        if (context.expands(context.inputs.front())) {
            ParseOutcome outcome = expandStruct(context, context.inputs.front());
            if (outcome.failed()) return std::move(outcome).withPrecedence(precedence);
            context.popInput();
        } else {
            ParseOutcome outcome = parsePair(context, precedence);
            if (outcome.failed()) return outcome;
            precedence = parameterPrecedence;
        }
    }
    return {};
}

ParseOutcome ParamValueArguments::parsePair(ParseContext& context, int precedence) const {
    if (!kaIsChar(context.inputs.front())) {
        return failure(context, "KORVEX:InputParser:MustBeChar",
                       INPUTPARSER_PARAM_MUST_BE_CHARACTER)
            .withPrecedence(precedence);
    }
    const std::string name = kaArrayToStdString(context.inputs.front());
    const argument* record = context.arguments.find(name);
    context.popInput();
    if (context.inputs.empty()) {
        return failure(context, "KORVEX:InputParser:ParamMissingValue",
                       INPUTPARSER_PARAM_MISSING_VALUE, (record ? record->name : name).c_str())
            .withPrecedence(precedence);
    }
    const kaArray* value = context.inputs.front();
    context.popInput();
    return record ? accept(context, name, value).withPrecedence(parameterPrecedence)
                  : context.results.addUnmatched(name, value).withPrecedence(precedence);
}

ParseOutcome ParamValueArguments::expandStruct(ParseContext& context, const kaArray* value) const {
    if (!kaIsScalar(value)) {
        return failure(context, "KORVEX:InputParser:StructureMustBeScalar",
                       INPUTPARSER_INPUT_STRUCTURE_MUST_BE_SCALAR);
    }
    if (omIsOXS(value)) return expandStruct(context, omGetVisibleProperties(value));

    for (std::size_t i = 0; i < kaGetNumberOfFields(value); ++i) {
        const std::string& name = kaGetFieldNames(value)[i];
        const kaArray* field = kaOrEmpty(kaGetFieldByNumber(value, 0, i));
        ParseOutcome outcome = context.arguments.find(name)
                                   ? accept(context, name, field)
                                   : context.results.addUnmatched(name, field);
        if (outcome.failed()) return outcome;
    }
    return {};
}
