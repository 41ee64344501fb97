// How the error and warning builtins read a message from their arguments.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "frame/handler.h"

/// An error as K code describes it.
struct ErrorDescription {
    std::string identifier;
    std::string message;
    const kaArray* stack = nullptr;  ///< Lent by the struct that it was read from.
};

/// Reads a scalar struct with the optional fields "identifier", "message" and "stack". What is
/// wrong with it is raised as an error of the builtin `caller`.
ErrorDescription validateErrorStruct(const kaArray* record, std::string_view caller);
/// Checks for a column of structs with the fields "file", "name" and "line".
void validateErrorStack(const kaArray* stack, std::string_view caller);

inline constexpr std::size_t maxIdentifierLength = 2047;

void checkIdentifierLength(std::string_view identifier, std::string_view caller);

/// Whether an argument is a numeric matrix, which would make the format of a message repeat.
bool hasNumericMatrix(Arguments values);

/// What sprintf makes of a format and its values, cut to a C buffer of `bufferSize` bytes.
std::string formatMessage(Arguments formatAndValues, std::size_t bufferSize);
