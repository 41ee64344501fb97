// What the shell escape needs of the user's terminal, and of a desktop that may stand in for it.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string_view>

/// The settings that standard input had when the host started; null when it was no terminal.
const termios* svGetPristineTTY() noexcept;

// ---- Type-ahead ---------------------------------------------------------------------------------
// Keys that were read from the terminal but not used. The prompt takes them before any others.

std::size_t ioGetTypeAheadCount() noexcept;
/// Takes the oldest key. There must be one.
char ioGetTypeAheadChar();
void ioAddTypeAheadChar(char key);

// ---- Desktop, line editor and pager -------------------------------------------------------------
// This host has none of the three: the queries answer false, and the rest has nothing to act on.

bool svJavaUseDesktop() noexcept;
/// Has the desktop show output at once, without waiting for whole lines.
void svWriterThreadPassThrough(bool on) noexcept;
/// Puts text on the desktop's command line.
void svWriterThreadAddCommandText(std::string_view text);

/// Whether a line editor keeps the terminal in a mode that delivers single keys.
bool svIOGetLineProtocol() noexcept;
/// Has the line editor set up the terminal again after somebody else changed its modes.
void svIOSetupLineProtocol() noexcept;

void utPagerSuspend() noexcept;
void utPagerResume() noexcept;
