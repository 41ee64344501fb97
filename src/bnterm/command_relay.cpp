#include "bnterm/command_relay.h"

#include <poll.h>

#include <array>
#include <chrono>
#include <csignal>
#include <thread>

#include "korvex/console.h"
#include "korvex/kpath.h"
#include "korvex/terminal.h"

#include "bnterm/shell_debug.h"
#include "frame/handler.h"

using namespace std::chrono_literals;

namespace {

constexpr std::size_t chunkSize = 4095;
/// More than a pseudo-terminal holds. Anything beyond it comes from a job that was left running.
constexpr int drainLimit = 256 * 1024;
constexpr int firstKeyMilliseconds = 150;
constexpr int desktopPollMilliseconds = 150;

/// Whether keys come from standard input. A background job that touched it would be stopped.
bool hasKeyboard() {
    if (!isatty(STDIN_FILENO) || svJavaUseDesktop()) return false;
    const pid_t foreground = tcgetpgrp(STDIN_FILENO);
    return foreground < 0 || foreground == getpgrp();
}

/// Has the terminal hand over every key as it is typed, Ctrl-C too, while it lives.
class RawKeyboard {
public:
    explicit RawKeyboard(const PseudoTerminal& terminal) {
        if (retryInterrupted([&] { return tcgetattr(STDIN_FILENO, &saved_); }) != 0) {
            terminal.reportFailed("tcgetattr");
        }
        termios raw = saved_;
        raw.c_iflag &= ~(ISTRIP | INLCR | ICRNL | IUCLC);
        raw.c_lflag &= ~(ISIG | ICANON | ECHO | ECHOK | ECHONL | ECHOCTL);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        if (!apply(raw)) terminal.reportFailed("tcsetattr");
        typedBefore_ = waitingKeys();
    }
    RawKeyboard(const RawKeyboard&) = delete;
    ~RawKeyboard() {
        apply(saved_);
        svIOSetupLineProtocol();
    }

    /// Gives keys that came too late for the command the meaning that they have at the prompt.
    /// Without this, Ctrl-C could not end a loop of quick commands.
    void handOverLateKeys() const {
        const int waiting = waitingKeys();
        if (waiting == 0 || waiting == typedBefore_) return;
        std::string keys(static_cast<std::size_t>(waiting), '\0');
        keys.resize(std::max<ssize_t>(read(STDIN_FILENO, keys.data(), keys.size()), 0));

        if ((saved_.c_lflag & ISIG) && keys.find(saved_.c_cc[VINTR]) != keys.npos) {
            while (ioGetTypeAheadCount() > 0) ioGetTypeAheadChar();  // As a terminal drops it.
            utInterruptState::SetInterruptPending(true);
        } else {
            for (const char key : keys) ioAddTypeAheadChar(key == '\r' ? '\n' : key);
        }
    }

private:
    static int waitingKeys() {
        int count = 0;
        ioctl(STDIN_FILENO, FIONREAD, &count);
        return count;
    }

    static bool apply(const termios& modes) {
        return retryInterrupted([&] { return tcsetattr(STDIN_FILENO, TCSADRAIN, &modes); }) == 0;
    }

    termios saved_{};
    int typedBefore_ = 0;
};

/// Lets output reach the user unpaged and at once, while it lives.
struct DirectOutput {
    DirectOutput() {
        if (svJavaUseDesktop()) svWriterThreadPassThrough(true);
        utPagerSuspend();
    }
    DirectOutput(const DirectOutput&) = delete;
    ~DirectOutput() {
        if (svJavaUseDesktop()) svWriterThreadPassThrough(false);
        utPagerResume();
    }
};

/// The console's rows and columns, with the pixels of the user's terminal if there is one.
winsize windowSize() {
    winsize size{};
    ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
    size.ws_row = checkedInteger<std::uint16_t>(ioGetNumWindowRows());
    size.ws_col = checkedInteger<std::uint16_t>(ioGetNumWindowColumns());
    return size;
}

ShellRequest requestFor(std::string_view command, bool keyboard) {
    ShellRequest request{.command = command,
                         .folder = kpGetCWDName(),
                         .windowSize = windowSize(),
                         .terminalSettings = keyboard ? svGetPristineTTY() : nullptr};
    if (request.folder.empty()) {
        kaErrMsgIdAndTxt("KORVEX:bang:NoCurrentFolder",
                         "The command was not run, because the current folder cannot be found. "
                         "Use cd to change to one that exists.");
    }
    return request;
}

/// The keys with which a terminal signals its foreground process group.
struct SignalKey {
    int character;  ///< An index into `termios::c_cc`.
    int signal;
};
constexpr SignalKey signalKeys[] = {{VINTR, SIGINT}, {VQUIT, SIGQUIT}, {VSUSP, SIGTSTP}};

/// The signal that `key` stands for on a terminal with these settings, or 0.
int signalOfKey(const termios& settings, char key) {
    if (!(settings.c_lflag & ISIG)) return 0;
    for (const auto [character, signal] : signalKeys) {
        const cc_t value = settings.c_cc[character];
        if (value != _POSIX_VDISABLE && value == static_cast<cc_t>(key)) return signal;
    }
    return 0;
}

/// The traffic of a command that has been submitted.
class Relay {
public:
    Relay(ShellHelper& helper, OutputUse use, bool keyboard)
        : helper_(helper),
          terminal_(helper.terminal()),
          slave_(terminal_.openSlave()),
          use_(use),
          keyboard_(keyboard) {
        if (!slave_) terminal_.reportFailed("open");
    }

    CommandResult run() {
        {
            const DirectOutput direct;
            while (relayOnce()) {
            }
            result_.status = helper_.receiveStatus();
            // The helper was in the group, and could tell nothing.
            if (killed_ && result_.status == -1) result_.status = SIGKILL;
            shellDebugPrintf("BANG: Agent reports child status of %i\n", result_.status);
            drain();
        }
        if (keysPassed_ || forwarding_) recoverTypeAhead();
        return std::move(result_);
    }

private:
    struct Ready {
        bool status;
        bool output;
        bool keyboard;
    };

    int master() const { return terminal_.pty_mfd.get(); }
    bool takesKeys() const { return keyboard_ || svJavaUseDesktop(); }

    /// False once the command has ended.
    bool relayOnce() {
        const Ready ready = waitForTraffic();
        if (ready.output) {
            const int count = passOutput();
            shellDebugPrintf("BANG: %s %i bytes from pty.\n", "Read", count);
        }
        if (ready.status) return false;
        if (!forwarding_ && keyboard_ && (ready.keyboard || ioGetTypeAheadCount() > 0)) {
            pauseBeforeFirstKey();
            return true;
        }
        if (takesKeys()) passTypeAhead();
        if (ready.keyboard) readKey();
        return true;
    }

    Ready waitForTraffic() const {
        const bool keysWait = !unsentKeys_.empty() || (takesKeys() && ioGetTypeAheadCount() > 0);
        std::array<pollfd, 3> watched{{
            {.fd = helper_.statusDescriptor(), .events = POLLIN},
            {.fd = master(), .events = static_cast<short>(keysWait ? POLLIN | POLLOUT : POLLIN)},
            {.fd = keyboard_ && !keysWait ? STDIN_FILENO : -1, .events = POLLIN},
        }};
        const int timeout = svJavaUseDesktop() ? desktopPollMilliseconds : -1;
        const int count =
            retryInterrupted([&] { return poll(watched.data(), watched.size(), timeout); });
        if (count < 0) terminal_.reportFailed("poll");

        const Ready ready{.status = watched[0].revents != 0,
                          .output = (watched[1].revents & ~POLLOUT) != 0,
                          .keyboard = watched[2].revents != 0};
        if (isShellDebugOn()) {
            shellDebugPrintf("BANG: poll[%i]  stdin: %i  agent: %i  pty: %i\n", count,
                             ready.keyboard, ready.status, ready.output);
            std::this_thread::sleep_for(1s);
        }
        return ready;
    }

    /// Returns the number of bytes, or -1 when the read was interrupted or would have blocked.
    int passOutput() {
        std::array<char, chunkSize> buffer;
        const ssize_t count = read(master(), buffer.data(), buffer.size());
        if (count < 0 && errno != EINTR && errno != EAGAIN) terminal_.reportFailed("read");
        if (count > 0) appendShellOutput({buffer.data(), static_cast<std::size_t>(count)});
        return static_cast<int>(count);
    }

    void appendShellOutput(std::string_view chunk) {
        if (use_.collect) result_.output.insert(result_.output.end(), chunk.begin(), chunk.end());
        if (use_.echo) {
            utPuts(chunk);
            ioFlush();
        }
    }

    void drain() {
        for (int drained = 0; drained < drainLimit;) {
            const int count = passOutput();
            if (count == 0) break;
            if (count > 0) {
                drained += count;
                shellDebugPrintf("BANG: Read %i characters on flush.\n", count);
            } else if (errno == EINTR) {
                shellDebugPrintf("BANG: EINTR on flush.\n");
            } else {
                shellDebugPrintf("BANG: EAGAIN on flush.\n");
                break;
            }
        }
        shellDebugPrintf("BANG: Nonblocking draining done.\n");
    }

    /// A quick command ends during this pause, and so leaves what was typed to the prompt.
    void pauseBeforeFirstKey() {
        forwarding_ = true;
        pollfd status{.fd = helper_.statusDescriptor(), .events = POLLIN};
        poll(&status, 1, firstKeyMilliseconds);
    }

    void readKey() {
        char key = 0;
        const ssize_t count = read(STDIN_FILENO, &key, 1);
        if (count == 1) {
            passKey(key);
            sendKeys();
            shellDebugPrintf("BANG: Read from stdin c=%x; and wrote to pty_mfd %i\n",
                             static_cast<unsigned char>(key), master());
        } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
            keyboard_ = false;  // The terminal has hung up.
        }
    }

    void passTypeAhead() {
        while (ioGetTypeAheadCount() > 0) passKey(ioGetTypeAheadChar());
        if (!unsentKeys_.empty()) sendKeys();
    }

    /// A key that signals is acted on here, as the terminal would, but is not echoed: its echo
    /// would pass for output of the command.
    void passKey(char key) {
        termios settings{};
        const int signal = tcgetattr(slave_.get(), &settings) == 0 ? signalOfKey(settings, key) : 0;
        if (signal == 0) {
            interruptsInARow_ = 0;
            unsentKeys_ += key;
            return;
        }
        if (!(settings.c_lflag & NOFLSH)) {
            unsentKeys_.clear();
            tcflush(slave_.get(), TCIFLUSH);
        }
        interruptsInARow_ = signal == SIGINT ? interruptsInARow_ + 1 : 0;
        // A command that ignores Ctrl-C ends at the second one in a row.
        const bool killing = interruptsInARow_ >= 2;
        signalForeground(killing ? SIGKILL : signal);
        killed_ = killed_ || killing;
    }

    void signalForeground(int signal) const {
        const pid_t group = tcgetpgrp(master());
        if (group > 1 && group != getpgrp()) kill(-group, signal);
    }

    /// Never waits: a command that reads nothing may itself be waiting for its output to be taken.
    void sendKeys() {
        keysPassed_ = true;
        const ssize_t count = write(master(), unsentKeys_.data(), unsentKeys_.size());
        if (count < 0 && errno != EINTR && errno != EAGAIN) terminal_.reportFailed("write");
        if (count > 0) unsentKeys_.erase(0, static_cast<std::size_t>(count));
    }

    /// Gives the keys that the command left unread back to the host.
    void recoverTypeAhead() {
        for (const char key : takeUnreadKeys() + unsentKeys_) ioAddTypeAheadChar(key);
        if (!svJavaUseDesktop()) return;
        std::string text;
        while (text.size() < chunkSize && ioGetTypeAheadCount() > 0) text += ioGetTypeAheadChar();
        shellDebugPrintf("BANG: type-ahead `%s'\n", text.c_str());
        svWriterThreadAddCommandText(text);
    }

    std::string takeUnreadKeys() const {
        // An unfinished line cannot be read until it is ended.
        const bool lineEnded = writeAll(master(), "\n");
        std::string keys;
        char key = 0;
        while (retryInterrupted([&] { return read(slave_.get(), &key, 1); }) == 1) keys += key;
        if (lineEnded && keys.ends_with('\n')) keys.pop_back();
        tcflush(slave_.get(), TCIOFLUSH);
        tcflush(master(), TCIFLUSH);  // The echo of that line end is no command's output.
        return keys;
    }

    ShellHelper& helper_;
    const PseudoTerminal& terminal_;
    FileDescriptor slave_;  ///< Held open so that the master does not hang up between processes.
    OutputUse use_;
    bool keyboard_;
    bool forwarding_ = false;
    bool keysPassed_ = false;
    int interruptsInARow_ = 0;
    bool killed_ = false;  ///< The foreground group was killed.
    std::string unsentKeys_;
    CommandResult result_;
};

}  // namespace

CommandResult relayCommand(ShellHelper& helper, std::string_view command, OutputUse use) {
    const bool keyboard = hasKeyboard();
    std::optional<RawKeyboard> raw;
    if (keyboard && !svIOGetLineProtocol()) raw.emplace(helper.terminal());

    ioFlush();  // The command may read what was printed, or take long.
    helper.submit(requestFor(command, keyboard));
    try {
        CommandResult result = Relay(helper, use, keyboard).run();
        if (raw) raw->handOverLateKeys();
        return result;
    } catch (...) {
        // The command may still run, and its output and status would pass for the next one's.
        helper.abandon();
        throw;
    }
}
