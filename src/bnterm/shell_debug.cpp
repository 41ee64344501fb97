#include "bnterm/shell_debug.h"

#include <cstdlib>

#include "korvex/io.h"

namespace {

bool debugging = false;
constinit ioFile debugFile;

}  // namespace

bool isShellDebugOn() noexcept {
    return debugging;
}

void toggleShellDebug(const PseudoTerminal& terminal) {
    debugging = !debugging;
    if (!debugging) {
        utPuts("BANG: debugging disabled.\n");
        return;
    }
    utPuts("BANG: debugging enabled.  Type `!!' again to disable.\n");
    if (const char* name = std::getenv("BANG_DEBUG_FILE"); name && !debugFile) {
        debugFile = ioFopen(name, "w");
    }
    utPrintf(terminal.oldStyle ? "BANG: OldStylePtys: pty_mfd=%i; pty_sname=%s\n"
                               : "UNIX98_PTYS pty_mfd=%i; pty_sname=%s\n",
             terminal.pty_mfd.get(), terminal.pty_sname.c_str());
}

void shellDebugPrintf(const char* format, ...) {
    if (!debugging) return;
    va_list arguments;
    va_start(arguments, format);
    if (debugFile) {
        std::vfprintf(debugFile.get(), format, arguments);
        std::fflush(debugFile.get());
    } else {
        utVprintf(format, arguments);
    }
    va_end(arguments);
}
