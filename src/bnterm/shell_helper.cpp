#include "bnterm/shell_helper.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>

#include "korvex/terminal.h"

#include "frame/handler.h"

namespace {

void bangIgnoreSignal(int) {}

struct Pipe {
    FileDescriptor reader;
    FileDescriptor writer;
};

Pipe createPipe(const PseudoTerminal& terminal) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) terminal.reportFailed("pipe");
    return {adoptDescriptor(ends[0]), adoptDescriptor(ends[1])};
}

void appendMessage(std::string& messages, HelperMessageKind kind, std::string_view payload) {
    const std::uint64_t length = payload.size();
    messages.append(bytesOf(kind)).append(bytesOf(length)).append(payload);
}

/// The terminal's signals, which the helper must not see before it has come to ignore them.
sigset_t terminalSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTSTP, SIGWINCH}) sigaddset(&signals, signal);
    return signals;
}

/// How korvex_helper is started: the two pipes are its standard input and output, it gets none of
/// the user's open files, and the terminal's signals are held back.
class HelperLaunch {
public:
    HelperLaunch(const FileDescriptor& input, const FileDescriptor& output) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
        note(posix_spawn_file_actions_adddup2(&actions_, input.get(), STDIN_FILENO));
        note(posix_spawn_file_actions_adddup2(&actions_, output.get(), STDOUT_FILENO));
        note(posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1));

        const sigset_t held = terminalSignals();
        note(posix_spawnattr_setsigmask(&attributes_, &held));
        note(posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK));
    }
    HelperLaunch(const HelperLaunch&) = delete;
    ~HelperLaunch() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }

    /// Returns 0, or the error number of the first step that failed.
    int start(pid_t& process, const std::string& path, char* const arguments[]) const {
        if (error_ != 0) return error_;
        return posix_spawn(&process, path.c_str(), &actions_, &attributes_, arguments, environ);
    }

private:
    void note(int error) {
        if (error_ == 0) error_ = error;
    }

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
    int error_ = 0;
};

/// False when the helper is gone, which must not end this process.
bool writeAllToHelper(const FileDescriptor& toHelper, std::string_view bytes) {
    const utSignalHandler previous = utInstallHandler(SIGPIPE, bangIgnoreSignal);
    const ScopeExit restore([&] { utInstallHandler(SIGPIPE, previous); });
    return writeAll(toHelper.get(), bytes);
}

}  // namespace

bool EnvironmentSnapshot::captureEnvironment() {
    std::string block;
    block.reserve(block_.size());
    for (char** entry = environ; entry && *entry; ++entry) block.append(*entry).push_back('\0');
    block.push_back('\0');
    block_.swap(block);
    return block_ != block;
}

ShellHelper::ShellHelper() {
    if (!svGetBinArchDir().empty()) startShellHelper();
}

void ShellHelper::submit(const ShellRequest& request) {
    if (!toHelper_) startShellHelper();
    if (sendHelperMessages(request)) return;
    startShellHelper();
    if (sendHelperMessages(request)) return;
    kaErrMsgIdAndTxt("KORVEX:bang:UnableToReopenPtyDevice", "Attempt to re-open pty failed");
}

int ShellHelper::receiveStatus() {
    std::int32_t status = 0;
    const ssize_t count =
        retryInterrupted([&] { return read(fromHelper_.get(), &status, sizeof status); });
    if (count < 0) terminal_.reportFailed("read");
    if (count == sizeof status) return status;
    toHelper_ = {};
    return -1;
}

void ShellHelper::abandon() noexcept {
    if (const auto process = std::exchange(process_, std::nullopt)) {
        kill(*process, SIGKILL);
        retryInterrupted([&] { return waitpid(*process, nullptr, 0); });
    }
    toHelper_ = {};
    fromHelper_ = {};
    terminal_ = {};
}

void ShellHelper::startShellHelper() {
    abandon();
    terminal_ = PseudoTerminal::open();
    Pipe messages = createPipe(terminal_);
    Pipe statuses = createPipe(terminal_);
    spawnHelper(messages.reader, statuses.writer);
    toHelper_ = std::move(messages.writer);
    fromHelper_ = std::move(statuses.reader);
    environment_.captureEnvironment();
}

void ShellHelper::spawnHelper(const FileDescriptor& input, const FileDescriptor& output) {
    const HelperLaunch launch(input, output);
    std::string path = svGetBinArchDir() + "/korvex_helper";
    std::string desktop = svJavaUseDesktop() ? "yes" : "no";
    char* const arguments[] = {path.data(), terminal_.pty_sname.data(), desktop.data(), nullptr};
    pid_t process = 0;
    if (const int error = launch.start(process, path, arguments)) {
        reportUnstartedHelper(error, path);
    } else {
        process_ = process;
    }
}

/// A missing program is told to the user alone: nobody reads the messages then, so the next
/// command finds the helper gone and raises the error.
void ShellHelper::reportUnstartedHelper(int error, const std::string& path) const {
    errno = error;
    switch (error) {
        case ENOENT:
        case ENOEXEC:
        case EACCES:
        case ENOTDIR: {
            const utStreamUtilities::OutToErrScope toStandardError;
            utPrintf(
                "\nKORVEX was unable to run the korvex_helper executable, which the ! and\n"
                "unix() commands require.  You may have an incomplete installation or\n"
                "permission problems with %s\n",
                path.c_str());
            return;
        }
        case EAGAIN:
        case ENOMEM: raiseUnableToOpenTty(TtyStage::Fork);
        default: terminal_.reportFailed("posix_spawn");
    }
}

/// All messages of a command go out in one write, which wakes the helper only once.
bool ShellHelper::sendHelperMessages(const ShellRequest& request) {
    using enum HelperMessageKind;
    std::string messages;
    appendMessage(messages, Folder, request.folder + '\0');
    if (request.terminalSettings) {
        appendMessage(messages, TerminalSettings, bytesOf(*request.terminalSettings));
    }
    appendMessage(messages, WindowSize, bytesOf(request.windowSize));
    if (environment_.captureEnvironment()) {
        appendMessage(messages, Environment, environment_.environmentBlock());
    }
    appendMessage(messages, Command, std::string(request.command) + '\0');
    return writeAllToHelper(toHelper_, messages);
}
