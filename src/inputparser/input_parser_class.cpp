#include "inputparser/input_parser_class.h"

#include "inputparser/input_parser_data.h"

namespace {

using oxs::InputSlots;
using oxs::OutputSlots;
using Signature = oxs::COSMethodSignature;

/// A method that takes the parser and any number of arguments, which it counts itself.
class MyGenericMultiInputMethod : public oxs::COSMethodInfo {
public:
    void invoke(OutputSlots, InputSlots inputs) const final {
        auto* parser = omGetInstanceData<InputParserData>(inputs[0]);
        if (parser) invokeOnObject(*parser, inputs.subspan(1));
    }

protected:
    explicit MyGenericMultiInputMethod(std::string_view name)
        : COSMethodInfo(name, Signature().input("any").output("any").moreInputs()) {}

private:
    virtual void invokeOnObject(InputParserData& parser, InputSlots arguments) const = 0;
};

void checkArgumentCount(InputSlots arguments, std::size_t least, std::size_t most) {
    if (arguments.size() < least) kaErrMsgIdAndTxt("KORVEX:minrhs", "Too few input arguments.");
    if (arguments.size() > most) kaErrMsgIdAndTxt("KORVEX:maxrhs", "Too many input arguments.");
}

enum class Default : bool { None, Given };

/// The record for the arguments: a name, a default if the kind has one, and perhaps a validator.
argument declaredArgument(InputSlots arguments, Default kind) {
    const std::size_t validatorSlot = kind == Default::Given ? 2 : 1;
    checkArgumentCount(arguments, validatorSlot, validatorSlot + 1);
    if (!kaIsChar(arguments[0])) raiseNotAValidFieldName();

    argument record{.name = arguments.text(0)};
    if (kind == Default::Given) record.defaultValue = ArrayHolder(arguments[1]);
    if (arguments.size() > validatorSlot) {
        checkValidator(arguments[validatorSlot]);
        record.validator = ArrayHolder(arguments[validatorSlot]);
    }
    return record;
}

struct addRequiredMethodInfo final : MyGenericMultiInputMethod {
    addRequiredMethodInfo() : MyGenericMultiInputMethod("addRequired") {}

    void invokeOnObject(InputParserData& parser, InputSlots arguments) const override {
        parser.addRequired(declaredArgument(arguments, Default::None));
    }
};

struct addOptionalMethodInfo final : MyGenericMultiInputMethod {
    addOptionalMethodInfo() : MyGenericMultiInputMethod("addOptional") {}

    void invokeOnObject(InputParserData& parser, InputSlots arguments) const override {
        parser.addOptional(declaredArgument(arguments, Default::Given));
    }
};

struct addParamValueMethodInfo final : MyGenericMultiInputMethod {
    addParamValueMethodInfo() : MyGenericMultiInputMethod("addParamValue") {}

    void invokeOnObject(InputParserData& parser, InputSlots arguments) const override {
        parser.addParamValue(declaredArgument(arguments, Default::Given));
    }
};

struct parseMethodInfo final : MyGenericMultiInputMethod {
    parseMethodInfo() : MyGenericMultiInputMethod("parse") {}

    void invokeOnObject(InputParserData& parser, InputSlots arguments) const override {
        parser.parse(arguments);
    }
};

struct dispMethodInfo final : MyGenericMultiInputMethod {
    dispMethodInfo() : MyGenericMultiInputMethod("disp") {}

    void invokeOnObject(InputParserData& parser, InputSlots arguments) const override {
        checkArgumentCount(arguments, 0, 0);
        const auto word = [](bool flag) { return flag ? "true" : "false"; };
        utPrintf("Input Parser object with:\n");
        utPrintf("CaseSensitive: %s\n", word(parser.caseSensitive()));
        utPrintf("StructExpand : %s\n", word(parser.structExpand()));
        utPrintf("KeepUnmatched: %s\n", word(parser.keepUnmatched()));
        utPrintf("FunctionName : '%s'\n\n", parser.functionName().c_str());
    }
};

struct CreateCopyMethodInfo final : oxs::COSMethodInfo {
    CreateCopyMethodInfo() : COSMethodInfo("createCopy", Signature().input("any").output("any")) {}

    /// Copies the whole state, also what no property shows, such as a name that was declared but
    /// refused.
    void invoke(OutputSlots outputs, InputSlots inputs) const override {
        const auto* parser = omGetInstanceData<InputParserData>(inputs[0]);
        if (!parser) return;
        ArrayPtr copy = omGetObject(inputs[0])->getClass().createObject();
        *omGetInstanceData<InputParserData>(copy) = *parser;
        outputs[0] = copy.release();
    }
};

struct InputParserActor {
    void operator()(InputParserData& parser) const {
        parser.setStructExpand(true);
        parser.setCaseSensitive(false);
    }
};

template <auto getter, auto setter = nullptr>
constexpr oxs::PropMethods by = oxs::propMethods<InputParserData, getter, setter>();

/// The order matters: a copy must know how to compare names before it is given any.
void addProperties(oxs::COSClass& cls) {
    using enum oxs::MemberAccess;
    using enum oxs::PropertyFlag;
    using Data = InputParserData;
    constexpr auto stored = InitAllowed | DefaultAllowed | ResetAllowed | CopyAllowed |
                            ListenerGetAllowed | ListenerSetAllowed | InspectAllowed | Visible;

    // clang-format off
    const oxs::COSPropT properties[] = {
        {"CaseSensitive", "logical scalar", by<&Data::caseSensitive, &Data::setCaseSensitive>,
         Public, Public, stored, "Case Sensitivity"},
        {"FunctionName", "string", by<&Data::functionName, &Data::setFunctionName>,
         Public, Public, stored, "Function Name"},
        {"StructExpand", "logical scalar", by<&Data::structExpand, &Data::setStructExpand>,
         Public, Public, stored, "Struct Expansion"},
        {"KeepUnmatched", "logical scalar", by<&Data::keepUnmatched, &Data::setKeepUnmatched>,
         Public, Public, stored, "Keep Unmatched"},
        {"Required", "struct", by<&Data::getRequired, &Data::setRequired>,
         Private, Private, stored, "Required Arguments"},
        {"Optional", "struct", by<&Data::getOptional, &Data::setOptional>,
         Private, Private, stored, "Optional Arguments"},
        {"ParamValue", "struct", by<&Data::getParamValue, &Data::setParamValue>,
         Private, Private, stored, "Param-Value Arguments"},
        {"Results", "struct", by<&Data::getResults, &Data::setResults>,
         Public, Private, stored | BuiltOnDemand, "Parsing Results"},
        {"UsingDefaults", "cell", by<&Data::getUsingDefaults, &Data::setUsingDefaults>,
         Public, Private, stored, "Values using the default"},
        {"Unmatched", "struct", by<&Data::getUnmatched, &Data::setUnmatched>,
         Public, Private, stored, "Unmatched results of parsing"},
        {"Parameters", "cell", by<&Data::getParameters>,
         Public, Private, Visible | Dependent | BuiltOnDemand, "List of Parameters used in parsing"},
    };
    // clang-format on
    for (const oxs::COSPropT& property : properties) cls.addProperty(property);
}

}  // namespace

void InputParserInfo::registerMembers(oxs::COSClass& cls) const {
    addProperties(cls);
    cls.addMethod(std::make_unique<dispMethodInfo>());
    cls.addMethod(std::make_unique<CreateCopyMethodInfo>());
    cls.addMethod(std::make_unique<addRequiredMethodInfo>());
    cls.addMethod(std::make_unique<addOptionalMethodInfo>());
    cls.addMethod(std::make_unique<addParamValueMethodInfo>());
    cls.addMethod(std::make_unique<parseMethodInfo>());
    cls.addMethod(std::make_unique<oxs::COSConstructorCPP<InputParserData, InputParserActor>>(cls));
}

std::unique_ptr<oxs::COSInstanceData> InputParserInfo::createInstance() const {
    return std::make_unique<InputParserData>();
}
