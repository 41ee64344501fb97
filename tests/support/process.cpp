/*
 * Runs the `korvex` program as a child process and returns its status and output. Its three
 * standard streams are files in memory, not pipes, so the child can't block on a full pipe and the
 * parent can wait for its end before reading anything.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "korvex/services.h"

#include "support/harness.h"
#include "support/k_test.h"

namespace korvex::test {
namespace {

/// A file without a name, which a child process opens anew as one of its standard streams.
class MemoryFile {
public:
    MemoryFile() = default;
    MemoryFile(const MemoryFile&) = delete;
    ~MemoryFile() { close(descriptor_); }

    // The child opens this path between fork and exec, while it still has the inherited
    // descriptor; `MFD_CLOEXEC` then closes that one on exec. Opening anew also gives a separate
    // file position, so reading starts at the first byte.
    std::string path() const { return "/proc/self/fd/" + std::to_string(descriptor_); }

private:
    int descriptor_ = memfd_create("korvex-test", MFD_CLOEXEC);
};

}  // namespace

std::filesystem::path programFolder() {
    return svGetBinArchDir();
}

ProcessResult runKorvex(const std::vector<std::string>& arguments, std::string_view input) {
    const MemoryFile in, out, err;
    writeBytes(in.path(), input);

    std::vector<std::string> words{programFolder() / "korvex"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into `words`, which must not change until the spawn is done.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in.path().c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.path().c_str(), O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.path().c_str(), O_WRONLY, 0);
    pid_t child = 0;
    const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // `posix_spawn` returns its error number and doesn't report it through `errno`.
    if (error != 0) throw std::system_error(error, std::generic_category(), words[0]);

    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), readBytes(out.path()),
            readBytes(err.path())};
}

}  // namespace korvex::test
