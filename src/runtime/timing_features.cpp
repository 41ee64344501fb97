// The features "oldtictoc", which selects the stopwatch's clock, and "timing", which shows every
// clock of the host. Their messages count the feature's name as the first argument.
#include <variant>

#include "korvex/timers.h"

#include "frame/handler.h"
#include "frame/registration.h"
#include "runtime/tic_toc.h"

namespace {

std::string wordArgument(const kaArray* argument, const char* identifier, const char* complaint) {
    const auto word = kaArray2String(argument);
    if (!word) kaSimpleErrMsgIdAndTxt(identifier, complaint);
    return utLowerCase(*word);
}

// ---- oldtictoc ----------------------------------------------------------------------------------

/// In the order of `TicTocMode`.
constexpr std::string_view ticTocModeNames[] = {"on", "off", "gettimeofday", "cpucounter"};

TicTocMode chosenMode(Arguments arguments) {
    constexpr const char* wrongInput = "KORVEX:wrongOldTicTocFeatureInput";
    constexpr const char* wrongValue = "KORVEX:wrongOldTicTocFeatureValue";

    const auto state = wordArgument(arguments[0], wrongInput, "Second argument should be a string");
    if (state == "on") {
        if (arguments.size() > 1) kaErrMsg(HostMessage::TooManyInputs);
        return TicTocMode::ClockVector;
    }
    if (state != "off") kaErrMsgIdAndTxt(wrongValue, "Choose second argument from: {'on','off'}");
    if (arguments.size() == 1) return TicTocMode::PerformanceCounter;

    const auto clock = wordArgument(arguments[1], wrongInput, "Third argument must be a string");
    if (clock == "gettimeofday") return TicTocMode::TimeOfDay;
    if (clock == "cpucounter") return TicTocMode::CpuCounter;
    kaErrMsgIdAndTxt(wrongValue, "Choose third argument from: {'gettimeofday','cpucounter'}");
}

void oldTicTocFeature(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .maxIn = 2});
    const TicTocMode previous = ticTocMode();
    if (nrhs > 0) setTicTocMode(chosenMode(argumentsOf(nrhs, prhs)));
    if (nrhs == 0 || nlhs == 1) {
        plhs[0] = kaCreateString(ticTocModeNames[static_cast<std::size_t>(previous)]);
    }
}

// ---- timing -------------------------------------------------------------------------------------

using Parameter = std::optional<double>;
using Reading = std::variant<double, std::uint32_t, std::uint64_t>;

template <auto read>
Reading withoutParameter(Parameter parameter) {
    if (parameter) kaErrMsg(HostMessage::TooManyInputs);
    return read();
}

Reading measureCpuSpeed(Parameter samples) {
    return samples ? utCPUspeedVL(checkedInteger<int>(*samples)) : utCPUspeedVL();
}

Reading replaceCpuSpeed(Parameter speed) {
    if (!speed) kaErrMsg(HostMessage::NotEnoughInputs);
    const double previous = utGetCPUspeedVL();
    utSetCPUspeedVL(*speed);
    return previous;
}

double clocksPerSecond() {
    return CLOCKS_PER_SEC;
}

struct TimingQuery {
    std::string_view word;
    Reading (*read)(Parameter);
    const char* format;  ///< Takes a double as text.
};

// clang-format off
constexpr TimingQuery timingQueries[] = {
    {"resolution_tictoc",  withoutParameter<ticTocResolution>,         "Resolution of Tic/Toc clock is %s sec.\n"},
    {"overhead_tictoc",    withoutParameter<ticTocOverhead>,           "Overhead of Tic/Toc command is %s sec.\n"},
    {"cpucount",           withoutParameter<utCPUcount>,               "CPU counter is %lu cycles.\n"},
    {"getcpuspeed_tictoc", withoutParameter<utGetCPUspeedVL>,          "tic/toc CPU speed is %s cycles/sec.\n"},
    {"cpuspeed",           measureCpuSpeed,                            "Current CPU speed is %s cycles/sec.\n"},
    {"setcpuspeed_tictoc", replaceCpuSpeed,                            "Old tic/toc CPU speed was %s cycles/sec.\n"},
    {"winperfcount",       withoutParameter<utWinPerfCount>,           "Counter is %lu cycles.\n"},
    {"winperfspeed",       withoutParameter<utWinPerfSpeedOS>,         "Speed is %s cycles/sec.\n"},
    {"wintime",            withoutParameter<utWinTime>,                "Time is %u msec.\n"},
    {"wintimeofday",       withoutParameter<utWinSysTime>,             "Time is %lu units (100 nsec).\n"},
    {"unixtimeofday",      withoutParameter<utUnixGetTimeOfDay>,       "Time is %lu usec.\n"},
    {"posixrtperftime",    withoutParameter<utPosixRtPerfCount>,       "Time is %lu nsec.\n"},
    {"posixrtperfspeed",   withoutParameter<utPosixRtPerfSpeed>,       "Speed is %s cycles/sec.\n"},
    {"sol2perftime",       withoutParameter<utSol2PerfCount>,          "Time is %lu nsec.\n"},
    {"macperftimeaudio",   withoutParameter<utMacPerfCountAudio>,      "Time is %lu tics.\n"},
    {"macperftimeaudions", withoutParameter<utMacPerfCountAudioNanos>, "Time is %lu nsec.\n"},
    {"macperfspeedaudio",  withoutParameter<utMacPerfSpeedAudio>,      "Speed is %s cycles/sec.\n"},
    {"macperftimemach",    withoutParameter<utMacPerfCountMach>,       "Time is %lu tics.\n"},
    {"macperfspeedmach",   withoutParameter<utMacPerfSpeedMach>,       "Speed is %s cycles/sec.\n"},
    {"clocks_per_sec",     withoutParameter<clocksPerSecond>,          "clock() speed is %s cycles/sec.\n"},
};

constexpr std::string_view timingHelp =
    "Choose second argument from: \n"
    "    'resolution_tictoc'  - Resolution of Tic/Toc clock in sec (double)\n"
    "    'overhead_tictoc'    - Overhead of Tic/Toc command in sec (double)\n"
    "    'cpucount'           - Current CPU cycles used (uint64) [Using utCPUcount]\n"
    "    'getcpuspeed_tictoc' - Stored CPU cycles/sec (double) [Used by tic/toc]\n"
    "    'cpuspeed'           - Current CPU cycles/sec (double) [Simple Vantrel]\n"
    "    'unixtimeofday'      - Current time of day (uint64) [gettimeofday call]\n"
    "                           units: usec since 01-Jan-1970 (UTC)\n"
    "    'clocks_per_sec'     - clock() speed in cycles/sec [CLOCKS_PER_SEC]\n"
    "    'posixrtperftime'    - Posix real time in nsec (uint64) [clock_gettime call]\n"
    "    'posixrtperfspeed'   - Posix real time clock speed (double) [clock_getres call]\n"
    "                           units: cycles/sec\n"
    "Choose second and third arguments from: \n"
    "    'cpuspeed', double num              - Current CPU cycles/sec (double) [Vantrel - num iterations]\n"
    "    'setcpuspeed_tictoc', double speed  - Set the CPU cycles/sec [Used by tic/toc]\n"
    "     uint64 arg2, uint64 arg3           - uint64 difference = arg2 - arg3 (uint64)";
// clang-format on

[[noreturn]] void raiseTimingHelp() {
    kaSimpleErrMsgIdAndTxt("KORVEX:wrongTimingFeatureValue", timingHelp);
}

std::string formatTimingValue(double value) {
    return std::isnan(value) ? "NaN" : utSprintf("%le", value);
}

template <class Number>
void deliverReading(int nlhs, kaArray* plhs[], Number value, const char* format) {
    if (nlhs == 1) {
        plhs[0] = kaCreateScalar(value);
    } else if constexpr (std::floating_point<Number>) {
        utPrintf(svXlate(format), formatTimingValue(value).c_str());
    } else {
        utPrintf(svXlate(format), value);
    }
}

bool holds(const kaArray* argument, ClassId id) {
    return kaGetClassID(argument) == id && !kaIsEmpty(argument);
}

void timingFeature(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    constexpr const char* wrongInput = "KORVEX:wrongTimingFeatureInput";
    checkCounts(nlhs, nrhs, {.maxOut = 1, .maxIn = 2});
    if (nrhs == 0) raiseTimingHelp();

    if (nrhs == 2 && holds(prhs[0], ClassId::Uint64) && holds(prhs[1], ClassId::Uint64)) {
        const std::uint64_t difference =
            kaElements<std::uint64_t>(prhs[0])[0] - kaElements<std::uint64_t>(prhs[1])[0];
        return deliverReading(nlhs, plhs, difference, "uint64 difference is %lu.\n");
    }

    const std::string word = wordArgument(prhs[0], wrongInput, "Second argument must be a string");
    if (nrhs == 2 && !holds(prhs[1], ClassId::Double)) {
        kaErrMsgIdAndTxt(wrongInput, "Third argument must be a double");
    }
    const Parameter parameter = nrhs == 2 ? Parameter(kaGetScalar(prhs[1])) : std::nullopt;

    const TimingQuery* query = std::ranges::find(timingQueries, word, &TimingQuery::word);
    if (query == std::end(timingQueries)) raiseTimingHelp();
    std::visit([&](auto value) { deliverReading(nlhs, plhs, value, query->format); },
               query->read(parameter));
}

}  // namespace

void registerTimingFeatures() {
    svRegisterFeature("oldtictoc", 0, nullptr, oldTicTocFeature);
    svRegisterFeature("timing", 0, nullptr, timingFeature);
}
