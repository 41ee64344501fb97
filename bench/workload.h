// A workload calls the loaded library through its gateways, beside a baseline that does the same
// job in plain C or C++. To add one, define a `Registered<MyWorkload>` at namespace scope.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "korvex/io.h"
#include "korvex/ut.h"

#include "support/harness.h"

namespace korvex::bench {

using test::Builtin;
using test::numberArray;
using test::textArray;

/// The constructor takes the size of the job and prepares the data, in a temporary current folder.
class Workload {
public:
    virtual ~Workload() = default;

    /// Each is timed many times, and keeps its result.
    virtual void run() = 0;
    virtual void runBaseline() = 0;
    /// Whether the two results are the same.
    virtual bool agrees() = 0;
    /// Frees the results between runs, so that doing so is timed on neither side.
    virtual void discardResults() {}
    /// Whether the summary shows the most memory that the library's side takes at once, beside
    /// what its result keeps.
    virtual bool showsPeakMemory() const { return false; }
};

struct WorkloadInfo {
    std::string name;
    std::string baseline;
    /// The full size. It is also run at a tenth of this, to show how its time grows.
    std::size_t size;
    /// The ratio of the times that it should stay below.
    double limit;
};

struct WorkloadEntry {
    WorkloadInfo info;
    std::function<std::unique_ptr<Workload>(std::size_t size)> create;
};

std::vector<WorkloadEntry>& workloads();

/// All the bytes of a file, on the heap that the library uses; empty when it cannot be read.
HostString fileBytes(const char* name);

template <std::derived_from<Workload> W>
struct Registered {
    explicit Registered(WorkloadInfo info) {
        workloads().push_back(
            {std::move(info), [](std::size_t size) { return std::make_unique<W>(size); }});
    }
};

}  // namespace korvex::bench
