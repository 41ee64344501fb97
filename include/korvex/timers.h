// The host's clocks. A count is a raw reading, and a speed is counts per second.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

/// Year, month, day, hour, minute and seconds, in local time.
std::array<double, 6> utWallClock() noexcept;
/// The seconds of processor time that this process has used.
double utCPUtime() noexcept;

// ---- The performance counter --------------------------------------------------------------------

/// Both sources count at `utGetPERFspeed`. The time of day does so in coarser steps, and jumps
/// when the system's clock is set.
enum class PerfSource { Monotonic, TimeOfDay };

std::uint64_t utPERFtic(PerfSource source) noexcept;
/// The seconds since `start`.
double utPERFtoc(PerfSource source, std::uint64_t start, double speed) noexcept;
double utGetPERFspeed() noexcept;
/// The smallest step that is seen between two readings, in seconds.
double utPERFresolution(PerfSource source) noexcept;
/// The steps per second of the time of day.
double utGettimeofdaySpeed() noexcept;

/// The start that the stopwatch stored, if it stored one.
std::optional<std::uint64_t> utGetPERFcount() noexcept;
void utSetPERFcount(std::optional<std::uint64_t> start) noexcept;

// ---- The processor's cycle counter --------------------------------------------------------------

std::uint64_t utCPUcount() noexcept;
/// The seconds since `start`.
double utCPUtoc(std::uint64_t start, double speed) noexcept;

/// The start that the stopwatch stored, if it stored one.
std::optional<std::uint64_t> utGetCPUcount() noexcept;
void utSetCPUcount(std::optional<std::uint64_t> start) noexcept;

/// Measures the speed now: the median of 1 to 1000 samples, which take a millisecond each.
double utCPUspeedVL(int samples = 5);
/// The stored speed, measured when it is first asked for.
double utGetCPUspeedVL();
void utSetCPUspeedVL(double speed) noexcept;

// ---- The clocks of each operating system --------------------------------------------------------

/// Microseconds since 1970.
std::uint64_t utUnixGetTimeOfDay() noexcept;
/// Nanoseconds since 1970.
std::uint64_t utPosixRtPerfCount() noexcept;
double utPosixRtPerfSpeed() noexcept;

// Those of other systems read 0 here.
// clang-format off
inline std::uint64_t utWinPerfCount() noexcept { return 0; }
inline double utWinPerfSpeedOS() noexcept { return 0; }
inline std::uint32_t utWinTime() noexcept { return 0; }
inline std::uint64_t utWinSysTime() noexcept { return 0; }
inline std::uint64_t utSol2PerfCount() noexcept { return 0; }
inline std::uint64_t utMacPerfCountAudio() noexcept { return 0; }
inline std::uint64_t utMacPerfCountAudioNanos() noexcept { return 0; }
inline double utMacPerfSpeedAudio() noexcept { return 0; }
inline std::uint64_t utMacPerfCountMach() noexcept { return 0; }
inline double utMacPerfSpeedMach() noexcept { return 0; }
// clang-format on
