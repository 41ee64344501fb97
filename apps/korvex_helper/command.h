// Running one shell command on the pseudo-terminal.
#pragma once

#include <sys/ioctl.h>
#include <termios.h>

#include <optional>
#include <string>

namespace korvex::helper {

struct Command {
    std::string text;
    std::string folder;
    winsize windowSize{};
    /// The settings of the user's terminal, if there is one.
    std::optional<termios> settings;
};

class CommandRunner {
public:
    /// Also takes charge of this process's signals.
    CommandRunner(std::string slaveName, bool desktop);

    /// `block` holds every `name=value` with a NUL, then one more NUL.
    void setEnvironment(std::string block) { environment_ = std::move(block); }

    /// Returns the wait status. A command that cannot be started exits with 126.
    int run(Command command);

private:
    void prepareTerminal(int slave, const Command& command);

    std::string slaveName_;
    bool desktop_;
    std::optional<termios> defaultSettings_;
    std::optional<std::string> environment_;  ///< Nothing while the inherited one holds.
};

}  // namespace korvex::helper
