/*
 * Holds the variables that a save can choose from and matches requests against them. A derived
 * class fills the list in its constructor, and after that `validate` and `collect` only read it.
 * The values are borrowed, so the workspace or struct must outlive the source and whatever was
 * collected from it. The derived classes also word the errors for requests that match nothing.
 */
#include "workspace/save_source.h"

#include <algorithm>
#include <iterator>

#include "korvex/interpreter.h"

#include "workspace/file_names.h"

// `kaOrEmpty` keeps the promise that a value is never null, which the writers rely on without
// testing.
void SaveSource::add(std::string name, const kaArray* value) {
    variables_.push_back({std::move(name), kaOrEmpty(value)});
}

// Goes through the variables, not the requests, so one that several requests match appears once.
// Two variables of the same name both appear.
std::vector<SaveSource::Variable> SaveSource::collect(const NameFilter& filter) const {
    std::vector<Variable> selected;
    std::ranges::copy_if(variables_, std::back_inserter(selected), [&](const Variable& variable) {
        return filter.nameMatches(variable.name);
    });
    return selected;
}

bool SaveSource::hasMatch(const Request& request) const {
    return std::ranges::any_of(
        variables_, [&](const Variable& variable) { return request.matches(variable.name); });
}

void SaveSource::validate(const NameFilter& filter, std::string_view fileName) const {
    const std::vector<Request>& requests = filter.requests();
    // A controlling process may ask for `eps` whether or not there is such a variable.
    if (fileName == stdioName && requests.size() == 1 && requests[0].text == "eps") return;
    for (const Request& request : requests) {
        if (!hasMatch(request)) reportMissing(request);
    }
}

WorkspaceSource::WorkspaceSource() {
    for (inVariable& variable : inGetSeqVarPtrs(inGetCurrentWS())) {
        add(std::move(variable.name), variable.value);
    }
}

void WorkspaceSource::reportMissing(const Request& request) const {
    const char* text = request.text.c_str();
    // Patterns are dealt with first, since one with a wildcard would also fail the identifier test
    // and get the wrong message. Of the plain names, 2x is invalid and x2 merely not found.
    if (request.isPattern()) {
        kaErrMsgIdAndTxt("KORVEX:save:patternNotMatched", "No variable matched the pattern '%s'.",
                         text);
    }
    if (!utIsIdentifier(text)) {
        kaErrMsgIdAndTxt("KORVEX:save:invalidVarName", "'%s' is not a valid variable name.", text);
    }
    kaErrMsgIdAndTxt("KORVEX:save:varNotFound", "Variable '%s' not found.", text);
}

StructSource::StructSource(const kaArray* record, std::string name) : name_(std::move(name)) {
    const std::vector<std::string>& fields = kaGetFieldNames(record);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Index 0 is the struct's only element; `i` pairs each value with its field name.
        add(fields[i], kaGetFieldByNumber(record, 0, i));
    }
}

void StructSource::reportMissing(const Request& request) const {
    const char* text = request.text.c_str();
    if (request.isPattern()) {
        kaErrMsgIdAndTxt("KORVEX:save:patternNotMatchedInStruct",
                         "The variable '%s' does not contain a field matching the pattern '%s'.",
                         name_.c_str(), text);
    }
    if (!utIsIdentifier(text)) {
        kaErrMsgIdAndTxt("KORVEX:save:illeagalStructureField",
                         "The structure field '%s' is not a valid structure field.", text);
    }
    kaErrMsgIdAndTxt("KORVEX:save:fieldNotFoundInStruct",
                     "The variable '%s' does not contain a field named '%s'.", name_.c_str(), text);
}
