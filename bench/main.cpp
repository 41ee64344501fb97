// Runs each workload and its baseline in turn, and prints the ratio of their best times.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include <benchmark/benchmark.h>

#include "interpreter/session.h"
#include "workload.h"

namespace korvex::bench {

std::vector<WorkloadEntry>& workloads() {
    static std::vector<WorkloadEntry> entries;
    return entries;
}

HostString fileBytes(const char* name) {
    HostString bytes;
    const ioFile file = ioFopen(name, "rb");
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return bytes;
    const long size = std::ftell(file.get());
    if (size < 0) return bytes;
    std::rewind(file.get());
    bytes.resize(static_cast<std::size_t>(size));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return bytes;
}

namespace {

/// A tenth of the data is timed more often: a short job is more easily disturbed by other work on
/// the machine, and the best of its times is what counts.
constexpr int rounds = 7;
constexpr int roundsAtATenth = 21;
/// Ten times the data may take at most this much longer.
constexpr double growthLimit = 11;
/// Of the workloads that show it, the most memory that the library may take at once, over its
/// result.
constexpr double peakLimit = 2.5;

struct Times {
    double library = HUGE_VAL;
    double baseline = HUGE_VAL;
    bool agree = true;
    /// Bytes of resident memory, where shown and known.
    struct Memory {
        std::size_t peak;
        std::size_t result;
    };
    std::optional<Memory> memory;
    bool showsMemory = false;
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

/// A field of this process's status in bytes, such as its resident memory now ("VmRSS:"), or at
/// its highest since `resetPeakMemory` ("VmHWM:").
std::optional<std::size_t> memoryStatus(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) return std::stoull(line.substr(field.size())) * 1024;
    }
    return std::nullopt;
}

bool resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

/// What one run of the library's side adds to the resident memory at its highest, and what stays
/// with the result once the heap has given back what is free. It is not timed.
std::optional<Times::Memory> memoryOf(Workload& workload) {
    workload.discardResults();
    malloc_trim(0);
    const auto before = memoryStatus("VmRSS:");
    if (!before || !resetPeakMemory()) return std::nullopt;
    workload.run();
    const auto peak = memoryStatus("VmHWM:");
    malloc_trim(0);
    const auto after = memoryStatus("VmRSS:");
    workload.discardResults();
    if (!peak || !after || *after <= *before) return std::nullopt;
    return Times::Memory{*peak - *before, *after - *before};
}

void measure(benchmark::State& state, const WorkloadEntry& entry, std::size_t size) {
    const test::TemporaryFolder folder;
    const auto workload = entry.create(size);
    Times& times = measured[label(entry.info, size)];
    // The side that runs second finds the input in the caches, so the two take turns at going
    // first.
    bool libraryFirst = true;
    for ([[maybe_unused]] const auto round : state) {
        const double baselineFirst =
            libraryFirst ? HUGE_VAL : secondsFor(*workload, &Workload::runBaseline);
        const double seconds = secondsFor(*workload, &Workload::run);
        const double baseline =
            libraryFirst ? secondsFor(*workload, &Workload::runBaseline) : baselineFirst;
        libraryFirst = !libraryFirst;
        state.SetIterationTime(seconds);
        times.library = std::min(times.library, seconds);
        times.baseline = std::min(times.baseline, baseline);
        times.agree = times.agree && workload->agrees();
        workload->discardResults();
    }
    state.counters["ratio"] = times.library / times.baseline;
    if (workload->showsPeakMemory()) {
        times.showsMemory = true;
        times.memory = memoryOf(*workload);
    }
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
        const double growth = tenth == measured.end() ? NAN : times.library / tenth->second.library;
        const double tenthRatio =
            tenth == measured.end() ? NAN : tenth->second.library / tenth->second.baseline;
        const char* verdict = ratio > info.limit || growth > growthLimit ? "  over the limit"
                              : tenthRatio > info.limit                  ? "  over at a tenth"
                                                                         : "";
        std::printf("%-22s %-24s %9.1f %9.1f %6.2f %6.2f %7.1f%s\n", info.name.c_str(),
                    info.baseline.c_str(), 1000 * times.library, 1000 * times.baseline, ratio,
                    info.limit, growth, verdict);
    }
    std::printf(
        "(growth: the time at full size over that for a tenth of the data, at most %g;\n"
        " the ratio at a tenth of the data is held to the same limit)\n",
        growthLimit);

    bool headed = false;
    for (const auto& [name, times] : measured) {
        if (!times.showsMemory) continue;
        if (!std::exchange(headed, true)) {
            std::printf("\n%-22s %9s %9s %6s %6s\n", "memory", "peak MB", "result MB", "ratio",
                        "limit");
        }
        const auto megabytes = [](std::size_t bytes) { return static_cast<double>(bytes) / 1e6; };
        const auto& memory = times.memory;
        const double ratio =
            memory ? static_cast<double>(memory->peak) / static_cast<double>(memory->result) : NAN;
        std::printf("%-22s %9.1f %9.1f %6.2f %6.2f%s\n", name.c_str(),
                    memory ? megabytes(memory->peak) : NAN,
                    memory ? megabytes(memory->result) : NAN, ratio, peakLimit,
                    ratio > peakLimit ? "  over the limit" : "");
    }
    if (headed) {
        std::puts(
            "(the resident memory that one call adds at its highest, and that its result keeps)");
    }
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
                ->Iterations(size == entry.info.size ? rounds : roundsAtATenth)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return printSummary() ? 0 : 1;
}
