/*
 * Times starting a trivial process many times and collecting its exit status. Each side overwrites
 * its whole vector of statuses on every run, so nothing has to be discarded between rounds.
 */
#include <spawn.h>
#include <sys/wait.h>

#include "workload.h"

extern char** environ;

namespace korvex::bench {
namespace {

/// system('true') through the helper process, against posix_spawn and waitpid of the program.
class System final : public Workload {
public:
    explicit System(std::size_t count) : statuses_(count), expected_(count) {}

    void run() override {
        const Builtin system("system");
        for (int& status : statuses_) status = kaGetScalarInt(system({command_}));
    }

    void runBaseline() override {
        char program[] = "/bin/true";
        char* const arguments[] = {program, nullptr};
        for (int& status : expected_) {
            pid_t child = 0;
            int waited = 0;
            const bool ran =
                posix_spawn(&child, program, nullptr, nullptr, arguments, environ) == 0 &&
                waitpid(child, &waited, 0) == child && WIFEXITED(waited);
            // The status is meaningful only after a normal exit. The -1 lies outside its range of
            // 0 to 255, so a failed spawn cannot pass for an exit status.
            status = ran ? WEXITSTATUS(waited) : -1;
        }
    }

    bool agrees() override { return statuses_ == expected_; }

private:
    ArrayPtr command_{kaCreateString("true")};
    std::vector<int> statuses_;
    std::vector<int> expected_;
};

const Registered<System> registered({"system", "posix_spawn and waitpid", 500, 1.5});

}  // namespace
}  // namespace korvex::bench
