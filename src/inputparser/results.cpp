#include "inputparser/results.h"

#include "frame/handler.h"

void NamedResults::set(const std::string& name, const kaArray* value) {
    entries_.insert_or_assign(name, ArrayHolder(value));
    built_.reset();
}

ArrayPtr NamedResults::getStruct() const {
    if (!built_) {
        ArrayPtr record(kaCreateStructMatrix(1, 1, {}));
        for (const auto& [name, value] : entries_) {
            kaSetField(record.get(), 0, name, value.createCopy());
        }
        built_ = std::move(record);
    }
    return ArrayPtr(kaCreateSharedDataCopy(built_));
}

void ResultsHolder::makeResultsObject(bool caseSensitive) {
    current_ = {NamedResults(caseSensitive), NamedResults(caseSensitive), {}, keepUnmatched_};
}

void ResultsHolder::removeUsingDefault(const std::string& name) {
    auto& names = current_.usingDefaults;
    if (const auto found = std::ranges::find(names, name); found != names.end()) names.erase(found);
}

ParseOutcome ResultsHolder::addUnmatched(const std::string& name, const kaArray* value) {
    if (!current_.keepUnmatched) {
        return {KExceptionEnvelope(
            "KORVEX:InputParser:UnmatchedParameter",
            "Argument '" + name + "' did not match any valid parameter of the parser.")};
    }
    current_.unmatched.set(name, value);
    return {};
}

ArrayPtr ResultsHolder::getUsingDefaults() const {
    return ArrayPtr(createCellOfStrings(current_.usingDefaults, Orientation::Row));
}

void ResultsHolder::setUsingDefaults(const kaArray* cell) {
    current_.usingDefaults.clear();
    for (const kaArray* name : kaGetCells(cell)) {
        if (!kaIsChar(kaOrEmpty(name))) {
            kaErrMsgIdAndTxt("KORVEX:InputParser:MustBeChar",
                             "Defaults must be a cell array of chars.");
        }
        current_.usingDefaults.push_back(kaArrayToStdString(name));
    }
}
