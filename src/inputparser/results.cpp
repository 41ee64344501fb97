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

void NameSequence::remove(const std::string& name) {
    const auto [first, last] = places_.equal_range(name);
    if (first != last) places_.erase(first);
}

std::vector<std::string> NameSequence::inOrder() const {
    std::map<std::size_t, std::string_view> byPlace;
    for (const auto& [name, place] : places_) byPlace.emplace(place, name);
    std::vector<std::string> names;
    for (const auto& entry : byPlace) names.emplace_back(entry.second);
    return names;
}

void ResultsHolder::makeResultsObject(bool caseSensitive) {
    current_ = {NamedResults(caseSensitive), NamedResults(caseSensitive), {}, keepUnmatched_};
}

ParseOutcome ResultsHolder::addUnmatched(const std::string& name, const kaArray* value) {
    if (!current_.keepUnmatched) {
        return {Vantrel::KException::KExceptionEnvelope(
            "KORVEX:InputParser:UnmatchedParameter",
            "Argument '" + name + "' did not match any valid parameter of the parser.")};
    }
    current_.unmatched.set(name, value);
    return {};
}

ArrayPtr ResultsHolder::getUsingDefaults() const {
    return ArrayPtr(createCellOfStrings(current_.usingDefaults.inOrder(), Orientation::Row));
}

void ResultsHolder::setUsingDefaults(const kaArray* cell) {
    current_.usingDefaults = {};
    for (const kaArray* name : kaGetCells(cell)) {
        if (!kaIsChar(kaOrEmpty(name))) {
            kaErrMsgIdAndTxt("KORVEX:InputParser:MustBeChar",
                             "Defaults must be a cell array of chars.");
        }
        current_.usingDefaults.append(kaArrayToStdString(name));
    }
}
