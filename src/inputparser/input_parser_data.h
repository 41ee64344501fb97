// The state of one inputParser object.
#pragma once

#include <string>
#include <utility>

#include "korvex/oxs.h"

#include "inputparser/argument_sets.h"

class InputParserData final : public oxs::COSInstanceData {
public:
    void addRequired(argument record) { required_.add(arguments_, std::move(record)); }
    void addOptional(argument record) { optional_.add(arguments_, std::move(record)); }
    void addParamValue(argument record) { parameters_.add(arguments_, std::move(record)); }

    /// Gives the inputs to the required arguments, then to the optional ones, then to the
    /// parameters. After an error the results hold what was accepted up to there.
    void parse(oxs::InputSlots inputs);

    // The accessors of the properties.

    bool caseSensitive() const { return arguments_.isCaseSensitive(); }
    void setCaseSensitive(bool on) { arguments_.setCaseSensitive(on); }
    const std::string& functionName() const { return functionName_; }
    void setFunctionName(std::string name) { functionName_ = std::move(name); }
    bool structExpand() const { return structExpand_; }
    void setStructExpand(bool on) { structExpand_ = on; }
    bool keepUnmatched() const { return results_.keepUnmatched(); }
    void setKeepUnmatched(bool on) { results_.setKeepUnmatched(on); }

    ArrayPtr getRequired() const { return required_.getDefinitionStruct(arguments_); }
    void setRequired(const kaArray* definitions) { required_.replace(arguments_, definitions); }
    ArrayPtr getOptional() const { return optional_.getDefinitionStruct(arguments_); }
    void setOptional(const kaArray* definitions) { optional_.replace(arguments_, definitions); }
    ArrayPtr getParamValue() const { return parameters_.getDefinitionStruct(arguments_); }
    void setParamValue(const kaArray* definitions) { parameters_.replace(arguments_, definitions); }
    ArrayPtr getParameters() const { return arguments_.getParameters(); }

    ArrayPtr getResults() const { return results_.getResults(); }
    void setResults(const kaArray* record) { results_.setResults(record); }
    ArrayPtr getUsingDefaults() const { return results_.getUsingDefaults(); }
    void setUsingDefaults(const kaArray* names) { results_.setUsingDefaults(names); }
    ArrayPtr getUnmatched() const { return results_.getUnmatched(); }
    void setUnmatched(const kaArray* record) { results_.setUnmatched(record); }

private:
    ResultsHolder results_;
    std::string functionName_;
    bool structExpand_ = true;
    RequiredArguments required_;
    OptionalArguments optional_;
    ParamValueArguments parameters_;
    serializable_argument_list arguments_;
};
