// The errors of inputParser and validateattributes, which are reported as their caller's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "korvex/ka.h"
#include "korvex/unicode.h"

#include "frame/messages.h"

/// How a step of a parse went. Steps return their errors, since a later one may make up for them.
struct [[nodiscard]] ParseOutcome {
    std::optional<Vantrel::KException::KExceptionEnvelope> error;
    /// Of two errors, the user sees the one whose precedence is higher.
    int precedence = 0;

    bool failed() const { return error.has_value(); }
    ParseOutcome withPrecedence(int value) && { return {std::move(error), value}; }
};

/// A message of the library's catalogue, cut to a length that can still be read.
template <class... Values>
std::string formatCatalogueMessage(BuiltinsMessage number, Values... values) {
    constexpr std::size_t maxBytes = 4095;
    return std::string(utCutText(ut_sprintm(number, values...), maxBytes));
}

/// The error names no function when `functionName` is empty or begins with an underscore.
Vantrel::KException::KExceptionEnvelope makeNamedFuncException(std::string identifier,
                                                               std::string message,
                                                               const std::string& functionName);

ParseOutcome makeErrorOutcome(std::string identifier, std::string message,
                              const std::string& functionName);

/// Makes the error the last error, if the error mode says so, and throws it.
[[noreturn]] inline void throwNamedFuncError(const Vantrel::KException::KExceptionEnvelope& error) {
    error.DoThrow();
}
