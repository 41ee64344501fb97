// The arguments that a parser has been told of, by name.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "inputparser/named_values.h"

/// One declared argument. In a definition struct it is an element with these three fields.
struct argument {
    std::string name;
    ArrayHolder defaultValue;
    ArrayHolder validator;  ///< Empty when there is none.

    static argument fromStructElement(const kaArray* definitions, std::size_t index);
    void toStructElement(kaArray* definitions, std::size_t index) const;
};

[[noreturn]] void raiseNotAValidFieldName();
/// Raises an error unless the validator is a function handle.
void checkValidator(const kaArray* validator);

/// One map serves both rules of comparison.
using MultiMap = NameMap<argument>;

/// Arguments of all three kinds. No two have the same name; names are only ever matched whole.
class serializable_argument_list {
public:
    /// Raises an error when the name is taken.
    void add(argument record);
    /// Null when there is none. The record lasts until the list changes.
    const argument* find(const std::string& name) const;
    void removeNames(std::span<const std::string> names);

    bool isCaseSensitive() const { return records_.key_comp().caseSensitive; }
    /// Raises an error, and changes nothing, when two names would become one.
    void setCaseSensitive(bool caseSensitive);

    /// A row of cells with all names, in their order.
    ArrayPtr getParameters() const;
    /// A row of structs with the records of these names.
    ArrayPtr buildDefinitionStruct(std::span<const std::string> names) const;

private:
    MultiMap records_;
};
