#include "command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "korvex/descriptor.h"
#include "korvex/helper_protocol.h"

namespace korvex::helper {
namespace {

constexpr int couldNotRun = W_EXITCODE(126, 0);

/// What a terminal sends is meant for the command: the helper ignores it, and the command does not.
constexpr int terminalSignals[] = {SIGINT, SIGQUIT, SIGTSTP, SIGTTOU, SIGWINCH};

std::vector<char*> stringsOf(std::string& block) {
    std::vector<char*> strings;
    for (std::size_t at = 0; at + 1 < block.size(); at += std::strlen(&block[at]) + 1) {
        strings.push_back(&block[at]);
    }
    strings.push_back(nullptr);
    return strings;
}

/// How the shell is to be started.
class Launch {
public:
    Launch() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
        sigset_t restored;
        sigemptyset(&restored);
        for (const int signal : terminalSignals) sigaddset(&restored, signal);
        posix_spawnattr_setsigdefault(&attributes_, &restored);
    }
    Launch(const Launch&) = delete;
    ~Launch() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }

    void enter(const std::string& folder) {
        note(posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str()));
    }
    void connect(int stream, int descriptor) {
        note(posix_spawn_file_actions_adddup2(&actions_, descriptor, stream));
    }
    /// Gives the shell a process group of its own, which no terminal's signals reach.
    void detach() { flags_ |= POSIX_SPAWN_SETPGROUP; }

    /// Returns the process, or -1 with the reason in `errno`.
    pid_t start(std::string& command, char* const* environment) {
        char name[] = "sh", option[] = "-c", endOfOptions[] = "--";
        char* const arguments[] = {name, option, endOfOptions, command.data(), nullptr};
        note(posix_spawnattr_setflags(&attributes_, flags_));
        pid_t shell = -1;
        if (error_ == 0) {
            note(posix_spawn(&shell, "/bin/sh", &actions_, &attributes_, arguments, environment));
        }
        errno = error_;
        return error_ == 0 ? shell : -1;
    }

private:
    void note(int error) {
        if (error != 0) error_ = error;
    }

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
    short flags_ = POSIX_SPAWN_SETSIGDEF;
    int error_ = 0;
};

int waitFor(pid_t shell) {
    for (;;) {
        // Waiting for any child also reaps an earlier one that was left behind stopped.
        int status = 0;
        const pid_t child = retryInterrupted([&] { return waitpid(-1, &status, WUNTRACED); });
        if (child < 0) return couldNotRun;
        // A command that Ctrl-Z suspended together with the host will be resumed with it.
        if (child == shell && !(WIFSTOPPED(status) && WSTOPSIG(status) == SIGTSTP)) return status;
    }
}

/// Has the terminal send its signals to the helper's process group, which the commands share.
/// The group of a session's leader cannot be suspended, so Ctrl-Z never strands a command.
void controlTerminal(int slave) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    tcsetpgrp(slave, getpgrp());
}

int reportFailure(int stream, const std::string& action) {
    dprintf(stream, "korvex_helper: cannot %s: %s\n", action.c_str(), std::strerror(errno));
    return couldNotRun;
}

}  // namespace

CommandRunner::CommandRunner(std::string slaveName, bool desktop)
    : slaveName_(std::move(slaveName)), desktop_(desktop) {
    for (const int signal : terminalSignals) std::signal(signal, SIG_IGN);
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGCHLD, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

int CommandRunner::run(Command command) {
    // With nobody to type, no read may wait: the terminal is for writing only and the input is
    // empty. Such a command stays in the host's process group, where Ctrl-C reaches it.
    const bool background = isBackgroundCommand(command.text);
    const bool interactive = desktop_ || command.settings;
    const FileDescriptor slave(
        open(slaveName_.c_str(), (interactive ? O_RDWR : O_WRONLY) | O_NOCTTY | O_CLOEXEC));
    if (!slave) return reportFailure(STDERR_FILENO, "open " + slaveName_);
    prepareTerminal(slave.get(), command);

    // What a background job printed later would pass for the output of some other command.
    const FileDescriptor nothing(open("/dev/null", O_RDWR | O_CLOEXEC));
    const int output = background ? nothing.get() : slave.get();
    Launch launch;
    launch.enter(command.folder);
    launch.connect(STDIN_FILENO, interactive ? output : nothing.get());
    launch.connect(STDOUT_FILENO, output);
    launch.connect(STDERR_FILENO, output);
    if (interactive) controlTerminal(slave.get());
    if (interactive && background) launch.detach();

    const pid_t shell =
        launch.start(command.text, environment_ ? stringsOf(*environment_).data() : environ);
    if (shell < 0) return reportFailure(slave.get(), "start /bin/sh in '" + command.folder + "'");
    return waitFor(shell);
}

/// Undoes whatever the last command did to the terminal.
void CommandRunner::prepareTerminal(int slave, const Command& command) {
    if (!defaultSettings_) tcgetattr(slave, &defaultSettings_.emplace());
    termios settings = command.settings.value_or(*defaultSettings_);
    settings.c_oflag &= ~OPOST;  // Output arrives as it was written, without a CR before each LF.
    tcsetattr(slave, TCSANOW, &settings);
    ioctl(slave, TIOCSWINSZ, &command.windowSize);
}

}  // namespace korvex::helper
