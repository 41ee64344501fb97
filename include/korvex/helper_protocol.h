// What passes between the library and korvex_helper, the process that runs shell commands.
//
// The helper is started as `korvex_helper SLAVE yes|no`, with the name of a pseudo-terminal's slave
// and whether the desktop is in use. Its standard input carries messages: a 32-bit kind, a 64-bit
// length and that many bytes, in native byte order and without padding. For every command it writes
// a 32-bit wait status to its standard output. It exits at the end of its input.
#pragma once

#include <cstdint>
#include <string_view>

enum class HelperMessageKind : std::uint32_t {
    Folder = 0,            ///< Text and a NUL. Holds for the next command only.
    WindowSize = 1,        ///< A `winsize`.
    TerminalSettings = 2,  ///< A `termios`. Says that a user can type to the next command.
    Command = 3,           ///< Text and a NUL. Starts the command.
    Environment = 4,       ///< Every `name=value` with a NUL, then one more NUL.
};

/// Whether a command ends in an ampersand. Nobody sees the output of one that does.
constexpr bool isBackgroundCommand(std::string_view command) {
    const std::size_t last = command.find_last_not_of(" \t\n\v\f\r");
    return last != command.npos && command[last] == '&';
}

/// A number or record as it is sent.
template <class Record>
std::string_view bytesOf(const Record& record) {
    return {reinterpret_cast<const char*>(&record), sizeof record};
}
