/*
 * Reads the wall, process and monotonic clocks and the processor's cycle counter, and turns the
 * difference of two readings into seconds. A tic gives a raw count, which the matching toc takes
 * back together with a speed in counts per second. The cycle speed is measured against the
 * monotonic clock and kept once it is found. The remembered starts and that speed are plain
 * globals behind the get and set calls.
 */
#include "korvex/timers.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <vector>

namespace {

constexpr std::uint64_t nanosecondsPerSecond = 1'000'000'000;
constexpr std::uint64_t nanosecondsPerMicrosecond = 1000;

std::optional<std::uint64_t> performanceStart;
std::optional<std::uint64_t> cycleStart;
std::optional<double> cycleSpeed;

std::uint64_t nanosecondsOf(const timespec& time) {
    return static_cast<std::uint64_t>(time.tv_sec) * nanosecondsPerSecond +
           static_cast<std::uint64_t>(time.tv_nsec);
}

timespec readClock(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return now;
}

/// Negative when `start` lies in the future.
double secondsBetween(std::uint64_t start, std::uint64_t end, double speed) {
    // The unsigned difference wraps, and the cast to signed undoes it: from 10 to 7 gives 2^64 -
    // 3, which reads as -3.
    return static_cast<double>(static_cast<std::int64_t>(end - start)) / speed;
}

// Spins until at least a millisecond has passed on the monotonic clock, then divides the cycles by
// the time that really went by: 3,000,000 cycles in 0.001 s give 3e9. The wait also keeps the
// divisor from being zero.
double sampleCycleSpeed() {
    const std::uint64_t start = utPERFtic(PerfSource::Monotonic);
    const std::uint64_t firstCycle = utCPUcount();
    double seconds = 0;
    while (seconds < 1e-3) seconds = utPERFtoc(PerfSource::Monotonic, start, utGetPERFspeed());
    return static_cast<double>(utCPUcount() - firstCycle) / seconds;
}

}  // namespace

std::array<double, 6> utWallClock() noexcept {
    const timespec now = readClock(CLOCK_REALTIME);
    std::tm local{};
    tzset();  // The user may have changed TZ.
    localtime_r(&now.tv_sec, &local);
    // Whole microseconds only: 250,000,999 ns becomes 250,000, which adds 0.25 to the seconds.
    const auto microseconds = static_cast<std::uint64_t>(now.tv_nsec) / nanosecondsPerMicrosecond;
    return {local.tm_year + 1900.0,
            local.tm_mon + 1.0,
            static_cast<double>(local.tm_mday),
            static_cast<double>(local.tm_hour),
            static_cast<double>(local.tm_min),
            local.tm_sec + static_cast<double>(microseconds) / utGettimeofdaySpeed()};
}

double utCPUtime() noexcept {
    return static_cast<double>(nanosecondsOf(readClock(CLOCK_PROCESS_CPUTIME_ID))) /
           nanosecondsPerSecond;
}

// Both sources answer in nanoseconds, so one speed serves both, though the second moves in steps
// of 1000.
std::uint64_t utPERFtic(PerfSource source) noexcept {
    return source == PerfSource::Monotonic ? nanosecondsOf(readClock(CLOCK_MONOTONIC))
                                           : utUnixGetTimeOfDay() * nanosecondsPerMicrosecond;
}

double utPERFtoc(PerfSource source, std::uint64_t start, double speed) noexcept {
    return secondsBetween(start, utPERFtic(source), speed);
}

double utGetPERFspeed() noexcept {
    return nanosecondsPerSecond;
}

// Spins until the reading changes, ten times over, and keeps the smallest step, because a sample
// that was interrupted only comes out longer.
double utPERFresolution(PerfSource source) noexcept {
    auto smallest = std::numeric_limits<std::uint64_t>::max();
    for (int sample = 0; sample < 10; ++sample) {
        const std::uint64_t start = utPERFtic(source);
        std::uint64_t next = start;
        while (next == start) next = utPERFtic(source);
        smallest = std::min(smallest, next - start);
    }
    return static_cast<double>(smallest) / utGetPERFspeed();
}

double utGettimeofdaySpeed() noexcept {
    return 1e6;
}

std::optional<std::uint64_t> utGetPERFcount() noexcept {
    return performanceStart;
}

void utSetPERFcount(std::optional<std::uint64_t> start) noexcept {
    performanceStart = start;
}

std::uint64_t utCPUcount() noexcept {
    return __builtin_ia32_rdtsc();
}

double utCPUtoc(std::uint64_t start, double speed) noexcept {
    return secondsBetween(start, utCPUcount(), speed);
}

std::optional<std::uint64_t> utGetCPUcount() noexcept {
    return cycleStart;
}

void utSetCPUcount(std::optional<std::uint64_t> start) noexcept {
    cycleStart = start;
}

// Takes the median, which a few disturbed samples hardly shift; of 4 samples it is the third
// smallest. The clamp keeps the vector from being empty.
double utCPUspeedVL(int samples) {
    std::vector<double> speeds(static_cast<std::size_t>(std::clamp(samples, 1, 1000)));
    std::ranges::generate(speeds, sampleCycleSpeed);
    std::ranges::sort(speeds);
    return speeds[speeds.size() / 2];
}

double utGetCPUspeedVL() {
    // Measured at the first call, unless a speed was set before.
    if (!cycleSpeed) cycleSpeed = utCPUspeedVL();
    return *cycleSpeed;
}

void utSetCPUspeedVL(double speed) noexcept {
    cycleSpeed = speed;
}

std::uint64_t utUnixGetTimeOfDay() noexcept {
    return utPosixRtPerfCount() / nanosecondsPerMicrosecond;
}

std::uint64_t utPosixRtPerfCount() noexcept {
    return nanosecondsOf(readClock(CLOCK_REALTIME));
}

double utPosixRtPerfSpeed() noexcept {
    timespec step{};
    clock_getres(CLOCK_REALTIME, &step);
    return nanosecondsPerSecond / static_cast<double>(nanosecondsOf(step));
}
