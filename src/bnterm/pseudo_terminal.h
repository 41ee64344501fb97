// The pseudo-terminal on which shell commands run. The library holds its master.
#pragma once

#include <string>

#include "korvex/descriptor.h"

struct PseudoTerminal {
    /// Raises an error when the system has none to give.
    static PseudoTerminal open();

    /// May be none, with the reason in `errno`. Like the master, it never blocks.
    FileDescriptor openSlave() const;

    /// Reports the system call that has just failed as an internal error.
    [[noreturn]] void reportFailed(const char* call, unsigned line = __builtin_LINE()) const;

    FileDescriptor pty_mfd;  ///< The master.
    std::string pty_sname;   ///< The name of the slave.
    bool oldStyle = false;   ///< Found among the BSD names.
};

enum class TtyStage { Fork, Grant, Unlock, SlaveName, OpenSlave };

/// The error of a helper that could not be set up, for the reason in `errno`.
[[noreturn]] void raiseUnableToOpenTty(TtyStage stage);

/// Takes over a descriptor, and keeps it from standing in for a standard stream that is closed.
FileDescriptor adoptDescriptor(int descriptor);
