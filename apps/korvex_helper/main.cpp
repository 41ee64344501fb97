// korvex_helper runs the shell commands of a KORVEX process; korvex/helper_protocol.h says how.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "korvex/descriptor.h"
#include "korvex/helper_protocol.h"

#include "command.h"

namespace korvex::helper {
namespace {

struct Message {
    HelperMessageKind kind;
    std::string payload;
};

bool readInput(void* target, std::size_t bytes) {
    return std::fread(target, 1, bytes, stdin) == bytes;
}

/// Nothing at the end of the input, also in the middle of a message.
std::optional<Message> readMessage() {
    Message message{};
    std::uint64_t length = 0;
    if (!readInput(&message.kind, sizeof message.kind) || !readInput(&length, sizeof length)) {
        return std::nullopt;
    }
    message.payload.resize(length);
    if (!readInput(message.payload.data(), length)) return std::nullopt;
    return message;
}

[[noreturn]] void rejectMessage() {
    std::fputs("korvex_helper: malformed message\n", stderr);
    std::exit(EXIT_FAILURE);
}

std::string textOf(const Message& message) {
    if (!message.payload.ends_with('\0')) rejectMessage();
    return message.payload.substr(0, message.payload.size() - 1);
}

template <class Record>
Record recordOf(const Message& message) {
    Record record;
    if (message.payload.size() != sizeof record) rejectMessage();
    std::memcpy(&record, message.payload.data(), sizeof record);
    return record;
}

void serve(CommandRunner& runner) {
    Command command;
    while (auto message = readMessage()) {
        switch (message->kind) {
            case HelperMessageKind::Folder: command.folder = textOf(*message); break;
            case HelperMessageKind::WindowSize:
                command.windowSize = recordOf<winsize>(*message);
                break;
            case HelperMessageKind::TerminalSettings:
                command.settings = recordOf<termios>(*message);
                break;
            case HelperMessageKind::Environment:
                runner.setEnvironment(std::move(message->payload));
                break;
            case HelperMessageKind::Command: {
                command.text = textOf(*message);
                const std::int32_t status = runner.run(std::exchange(command, {}));
                if (!writeAll(STDOUT_FILENO, bytesOf(status))) return;
                break;
            }
            default: rejectMessage();
        }
    }
}

}  // namespace
}  // namespace korvex::helper

int main(int argc, char* argv[]) {
    // Every command brings its own folder; staying in this one would only keep it busy.
    if (argc != 3 || chdir("/") != 0) {
        std::fputs("korvex_helper runs shell commands for korvex, which starts it.\n", stderr);
        return 2;
    }
    korvex::helper::CommandRunner runner(argv[1], std::string_view(argv[2]) == "yes");
    korvex::helper::serve(runner);
}
