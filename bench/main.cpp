// Runs each workload and its baseline in turn, and prints the ratio of their best times.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include <benchmark/benchmark.h>

#include "interpreter/session.h"
#include "workload.h"

namespace korvex::bench {

std::vector<WorkloadEntry>& workloads() {
    static std::vector<WorkloadEntry> entries;
    return entries;
}

namespace {

constexpr int rounds = 7;

struct Times {
    double library = HUGE_VAL;
    double baseline = HUGE_VAL;
    bool agree = true;
};

std::map<std::string, Times> measured;

std::string label(const WorkloadInfo& info, std::size_t size) {
    return info.name + '/' + std::to_string(size);
}

double secondsFor(Workload& workload, void (Workload::*job)()) {
    // Otherwise a small job reuses warm memory where a large one must get new pages.
    malloc_trim(0);
    const auto start = std::chrono::steady_clock::now();
    (workload.*job)();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void measure(benchmark::State& state, const WorkloadEntry& entry, std::size_t size) {
    const test::TemporaryFolder folder;
    const auto workload = entry.create(size);
    Times& times = measured[label(entry.info, size)];
    for ([[maybe_unused]] const auto round : state) {
        const double seconds = secondsFor(*workload, &Workload::run);
        state.SetIterationTime(seconds);
        times.library = std::min(times.library, seconds);
        times.baseline = std::min(times.baseline, secondsFor(*workload, &Workload::runBaseline));
        times.agree = times.agree && workload->agrees();
        workload->discardResults();
    }
    state.counters["ratio"] = times.library / times.baseline;
    if (!times.agree) state.SkipWithError("The library and the baseline give different answers.");
}

/// Returns whether all answers agreed.
bool printSummary() {
    std::printf("\n%-22s %-24s %9s %9s %6s %6s %7s\n", "workload", "baseline", "ms", "base ms",
                "ratio", "limit", "growth");
    for (const auto& [info, create] : workloads()) {
        const auto full = measured.find(label(info, info.size));
        const auto tenth = measured.find(label(info, info.size / 10));
        if (full == measured.end()) continue;
        const Times& times = full->second;
        const double ratio = times.library / times.baseline;
        std::printf("%-22s %-24s %9.1f %9.1f %6.2f %6.2f %7.1f%s\n", info.name.c_str(),
                    info.baseline.c_str(), 1000 * times.library, 1000 * times.baseline, ratio,
                    info.limit,
                    tenth == measured.end() ? NAN : times.library / tenth->second.library,
                    ratio > info.limit ? "  over the limit" : "");
    }
    std::puts("(growth: the time at full size over that for a tenth of the data)");
    return std::ranges::all_of(measured, [](const auto& entry) { return entry.second.agree; });
}

}  // namespace
}  // namespace korvex::bench

int main(int argc, char** argv) {
    using namespace korvex::bench;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

    const korvex::interpreter::Session session;
    for (const WorkloadEntry& entry : workloads()) {
        for (const std::size_t size : {entry.info.size / 10, entry.info.size}) {
            benchmark::RegisterBenchmark(label(entry.info, size).c_str(), measure, entry, size)
                ->Iterations(rounds)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return printSummary() ? 0 : 1;
}
