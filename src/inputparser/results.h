// What a parse leaves behind: the properties Results, UsingDefaults and Unmatched.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "inputparser/named_values.h"
#include "inputparser/parse_errors.h"

/// Values by name, which are read as the fields of a struct, in the order of their names.
class NamedResults {
public:
    explicit NamedResults(bool caseSensitive) : entries_(NameOrder{caseSensitive}) {}
    NamedResults(const NamedResults& other)
        : entries_(other.entries_),
          built_(other.built_ ? kaCreateSharedDataCopy(other.built_) : nullptr) {}
    NamedResults(NamedResults&&) = default;
    NamedResults& operator=(const NamedResults& other) { return *this = NamedResults(other); }
    NamedResults& operator=(NamedResults&&) = default;

    void set(const std::string& name, const kaArray* value);

    ArrayPtr getStruct() const;
    /// Makes this what `getStruct` gives, until the next `set`.
    void setStruct(const kaArray* record) { built_.reset(kaCreateSharedDataCopy(record)); }

private:
    NameMap<ArrayHolder> entries_;
    mutable ArrayPtr built_;
};

/// Names in the order in which they were added, any of which can be removed without a search.
class NameSequence {
public:
    void append(std::string name) { places_.emplace(std::move(name), nextPlace_++); }
    /// Removes the first of exactly that spelling, if there is one.
    void remove(const std::string& name);

    std::vector<std::string> inOrder() const;

private:
    std::multimap<std::string, std::size_t> places_;
    std::size_t nextPlace_ = 0;
};

class ResultsHolder {
public:
    /// Forgets the last parse. The two settings hold for the whole of the next one.
    void makeResultsObject(bool caseSensitive);

    bool keepUnmatched() const { return keepUnmatched_; }
    void setKeepUnmatched(bool keep) { keepUnmatched_ = keep; }

    void setResult(const std::string& name, const kaArray* value) {
        current_.results.set(name, value);
    }
    void addUsingDefault(const std::string& name) { current_.usingDefaults.append(name); }
    void removeUsingDefault(const std::string& name) { current_.usingDefaults.remove(name); }
    /// Fails unless unmatched parameters are kept.
    ParseOutcome addUnmatched(const std::string& name, const kaArray* value);

    ArrayPtr getResults() const { return current_.results.getStruct(); }
    void setResults(const kaArray* record) { current_.results.setStruct(record); }
    ArrayPtr getUnmatched() const { return current_.unmatched.getStruct(); }
    void setUnmatched(const kaArray* record) { current_.unmatched.setStruct(record); }
    ArrayPtr getUsingDefaults() const;
    void setUsingDefaults(const kaArray* cell);

private:
    struct results_Object {
        NamedResults results;
        NamedResults unmatched;
        NameSequence usingDefaults;
        bool keepUnmatched;
    };

    bool keepUnmatched_ = false;
    results_Object current_{NamedResults(false), NamedResults(false), {}, false};
};
