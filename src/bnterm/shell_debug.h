// The trace of the shell escape, which `!!` switches on and off.
#pragma once

#include "korvex/ut.h"

#include "bnterm/pseudo_terminal.h"

bool isShellDebugOn() noexcept;
void toggleShellDebug(const PseudoTerminal& terminal);

/// While the trace is on, prints to the file that BANG_DEBUG_FILE named, or to the command window.
void shellDebugPrintf(const char* format, ...) KORVEX_PRINTF(1);
