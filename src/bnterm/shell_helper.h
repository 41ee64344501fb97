// The library's side of korvex_helper: its start and restart, and the messages to it.
#pragma once

#include <sys/ioctl.h>
#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

#include "korvex/helper_protocol.h"

#include "bnterm/pseudo_terminal.h"

struct ShellRequest {
    std::string_view command;
    std::string folder;
    winsize windowSize;
    const termios* terminalSettings;  ///< Null when no user can type to the command.
};

/// The environment that the helper was last told of.
class EnvironmentSnapshot {
public:
    EnvironmentSnapshot() { captureEnvironment(); }

    /// Takes the process's environment; true when it differs from the one before.
    bool captureEnvironment();
    std::string_view environmentBlock() const { return block_; }

private:
    std::string block_;
};

class ShellHelper {
public:
    /// Starts the helper if the host knows where it is; otherwise the first command does.
    ShellHelper();

    const PseudoTerminal& terminal() const { return terminal_; }
    /// Becomes readable when the running command has ended.
    int statusDescriptor() const { return fromHelper_.get(); }

    /// Has a command started. A helper that is gone is replaced, once.
    void submit(const ShellRequest& request);
    /// The wait status of the command; -1 when the helper died instead.
    int receiveStatus();
    /// Gives up the helper and its terminal. The next command gets new ones.
    void abandon() noexcept;

private:
    void startShellHelper();
    void spawnHelper(const FileDescriptor& input, const FileDescriptor& output);
    void reportUnstartedHelper(int error, const std::string& path) const;
    bool sendHelperMessages(const ShellRequest& request);

    PseudoTerminal terminal_;
    FileDescriptor toHelper_;
    FileDescriptor fromHelper_;
    std::optional<pid_t> process_;
    EnvironmentSnapshot environment_;
};
