#include "inputparser/argument_list.h"

argument argument::fromStructElement(const kaArray* definitions, std::size_t index) {
    const kaArray* name = kaOrEmpty(kaGetField(definitions, index, "name"));
    if (!kaIsChar(name)) {
        kaErrMsgIdAndTxt("KORVEX:InputParser:NameMustBeChar", "Name of argument must be a string.");
    }
    return {.name = kaArrayToStdString(name),
            .defaultValue = ArrayHolder(kaGetField(definitions, index, "default")),
            .validator = ArrayHolder(kaGetField(definitions, index, "validator"))};
}

void argument::toStructElement(kaArray* definitions, std::size_t index) const {
    kaSetField(definitions, index, "name", kaCreateString(name));
    kaSetField(definitions, index, "default", defaultValue.createCopy());
    kaSetField(definitions, index, "validator", validator.createCopy());
}

void raiseNotAValidFieldName() {
    kaErrMsgIdAndTxt("KORVEX:InputParser:NotAValidFieldName",
                     "First argument must be a string that can represent a field name.");
}

void checkValidator(const kaArray* validator) {
    if (kaIsFunctionHandle(validator)) return;
    kaErrMsgIdAndTxt("KORVEX:InputParser:BadValidator", "Validator must be a function handle.");
}

void serializable_argument_list::add(argument record) {
    const std::string name = record.name;
    if (!records_.try_emplace(name, std::move(record)).second) {
        kaErrMsgIdAndTxt("KORVEX:InputParser:ParamAlreadyExists",
                         "InputParser already has a parameter '%s'.", name.c_str());
    }
}

const argument* serializable_argument_list::find(const std::string& name) const {
    const auto found = records_.find(name);
    return found == records_.end() ? nullptr : &found->second;
}

void serializable_argument_list::removeNames(std::span<const std::string> names) {
    for (const std::string& name : names) records_.erase(name);
}

void serializable_argument_list::setCaseSensitive(bool caseSensitive) {
    if (caseSensitive == isCaseSensitive()) return;
    MultiMap reordered(records_.begin(), records_.end(), NameOrder{caseSensitive});
    if (reordered.size() != records_.size()) {
        kaErrMsgIdAndTxt("KORVEX:InputParser:CaseSensitiveSwitch",
                         "Bad switch of case sensitivity.");
    }
    records_ = std::move(reordered);
}

ArrayPtr serializable_argument_list::getParameters() const {
    ArrayPtr names(kaCreateCellMatrix(1, records_.size()));
    std::size_t index = 0;
    for (const auto& entry : records_) kaSetCell(names.get(), index++, kaCreateString(entry.first));
    return names;
}

ArrayPtr serializable_argument_list::buildDefinitionStruct(
    std::span<const std::string> names) const {
    ArrayPtr definitions(kaCreateStructMatrix(1, names.size(), {"name", "default", "validator"}));
    for (std::size_t i = 0; i < names.size(); ++i) {
        records_.at(names[i]).toStructElement(definitions.get(), i);
    }
    return definitions;
}
