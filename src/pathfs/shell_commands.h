// The shell commands that copy, move and recycle files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// A blank, then a word of the shell in which every character of `name` stands for itself.
std::string shellOperand(std::string_view name);

/// Runs a command through the builtin unix, without input, so that it cannot wait for an answer.
/// Returns nothing when it succeeds, and otherwise what it printed, which is never empty.
[[nodiscard]] std::optional<std::string> failureOfCommand(const std::string& command);
