#include "bnterm/shell_helper.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>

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

/// When the program cannot be run, nobody reads the messages, and the next command finds that out.
void ShellHelper::spawnHelper(const FileDescriptor& input, const FileDescriptor& output) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    const ScopeExit release([&] {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    });

    // The helper gets none of the user's open files.
    if (posix_spawn_file_actions_adddup2(&actions, input.get(), STDIN_FILENO) != 0 ||
        posix_spawn_file_actions_adddup2(&actions, output.get(), STDOUT_FILENO) != 0 ||
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) != 0) {
        raiseUnableToOpenTty(TtyStage::Fork);
    }

    // These are held back until the helper has come to ignore them.
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGINT, SIGTSTP, SIGWINCH}) sigaddset(&held, signal);
    posix_spawnattr_setsigmask(&attributes, &held);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    std::string path = svGetBinArchDir() + "/korvex_helper";
    std::string desktop = svJavaUseDesktop() ? "yes" : "no";
    char* const arguments[] = {path.data(), terminal_.pty_sname.data(), desktop.data(), nullptr};
    pid_t process = 0;
    errno = posix_spawn(&process, path.c_str(), &actions, &attributes, arguments, environ);
    switch (errno) {
        case 0: process_ = process; break;
        case ENOENT:
        case ENOEXEC:
        case EACCES:
        case ENOTDIR:
            std::fprintf(
                stderr,
                "\nKORVEX was unable to run the korvex_helper executable, which the ! and\n"
                "unix() commands require.  You may have an incomplete installation or\n"
                "permission problems with %s\n",
                path.c_str());
            break;
        case EAGAIN:
        case ENOMEM: raiseUnableToOpenTty(TtyStage::Fork);
        default: terminal_.reportFailed("execl");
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
