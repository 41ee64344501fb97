#include <cstdio>

#include "workload.h"

namespace korvex::bench {
namespace {

/// system('true') through the helper process, against popen and pclose.
class System final : public Workload {
public:
    explicit System(std::size_t count) : statuses_(count), expected_(count) {}

    void run() override {
        const Builtin system("system");
        for (int& status : statuses_) status = kaGetScalarInt(system({command_}));
    }

    void runBaseline() override {
        for (int& status : expected_) {
            std::FILE* shell = popen("true", "r");
            status = shell ? pclose(shell) : -1;
        }
    }

    bool agrees() override { return statuses_ == expected_; }

private:
    ArrayPtr command_{kaCreateString("true")};
    std::vector<int> statuses_;
    std::vector<int> expected_;
};

const Registered<System> registered({"system", "popen and pclose", 500, 1.5});

}  // namespace
}  // namespace korvex::bench
