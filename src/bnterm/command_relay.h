// The run of one shell command: its output goes to the user, and the user's keys go to it.
#pragma once

#include <string_view>

#include "korvex/ut.h"

#include "bnterm/shell_helper.h"

/// What becomes of a command's output.
struct OutputUse {
    bool collect;
    bool echo;
};

using ShellOutputBuffer = HostVector<char>;

struct CommandResult {
    int status = 0;  ///< A wait status, or -1.
    ShellOutputBuffer output;
};

/// Runs a command in the current folder until it ends. The user's terminal and the host are as
/// they were afterwards, also after an error.
CommandResult relayCommand(ShellHelper& helper, std::string_view command, OutputUse use);
