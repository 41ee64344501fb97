// The three kinds of argument, and the stage of a parse that serves each.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "inputparser/argument_list.h"
#include "inputparser/parse_errors.h"
#include "inputparser/results.h"

/// One parse under way. A validator is K code and may use the very parser that runs it, so nothing
/// that points into the parser is held across a validation.
struct ParseContext {
    const serializable_argument_list& arguments;
    ResultsHolder& results;
    std::span<const kaArray* const> inputs;  ///< Those that no stage has taken yet.
    std::string functionName;
    bool structExpand;

    void popInput() { inputs = inputs.subspan(1); }
    /// Whether the value stands for its fields, as pairs of a name and a value.
    bool expands(const kaArray* value) const;
};

/// The names of the arguments of one kind, in order of declaration. Their records are in the list.
class argument_set {
public:
    virtual ~argument_set() = default;

    /// Takes the inputs that are this kind's from the front, up to the first that fails.
    virtual ParseOutcome parse(ParseContext& context) const = 0;

    void add(serializable_argument_list& arguments, argument record);
    ArrayPtr getDefinitionStruct(const serializable_argument_list& arguments) const {
        return arguments.buildDefinitionStruct(names_);
    }
    /// Replaces all arguments of this kind with those of a definition struct.
    void replace(serializable_argument_list& arguments, const kaArray* definitions);

protected:
    explicit argument_set(const char* setName) : setName_(setName) {}

    const std::vector<std::string>& names() const { return names_; }

    /// Gives every argument its default.
    void initDefaults(ParseContext& context) const;
    /// Validates a value and, when it passes, makes it the result for a declared argument.
    ParseOutcome accept(ParseContext& context, const std::string& name, const kaArray* value) const;
    /// Raises an error about the fields of a definition struct; `format` takes the set's name.
    [[noreturn]] void raiseBadStruct(const char* identifier, const char* format) const;

private:
    void addName(std::string name);
    virtual void checkStruct(const kaArray* definitions) const;
    /// For an argument without a validator.
    virtual ParseOutcome defaultValidation(const ParseContext& context, const std::string& name,
                                           const kaArray* value) const;
    ParseOutcome validateValue(const ParseContext& context, const argument& record,
                               const kaArray* value) const;

    const char* setName_;
    std::vector<std::string> names_;
};

class RequiredArguments final : public argument_set {
public:
    RequiredArguments() : argument_set("Required") {}
    ParseOutcome parse(ParseContext& context) const override;

private:
    void checkStruct(const kaArray* definitions) const override;
};

class OptionalArguments final : public argument_set {
public:
    OptionalArguments() : argument_set("Optional") {}
    ParseOutcome parse(ParseContext& context) const override;

private:
    /// Leaves text and structs to the parameters.
    ParseOutcome defaultValidation(const ParseContext& context, const std::string& name,
                                   const kaArray* value) const override;
};

/// A pair may also name a required or an optional argument.
class ParamValueArguments final : public argument_set {
public:
    ParamValueArguments() : argument_set("ParamValue") {}
    ParseOutcome parse(ParseContext& context) const override;

private:
    ParseOutcome parsePair(ParseContext& context, int precedence) const;
    ParseOutcome expandStruct(ParseContext& context, const kaArray* value) const;
};
