// clock, cputime, and the stopwatch of tic and toc in its four modes.
#include "runtime/tic_toc.h"

#include "korvex/interpreter.h"
#include "korvex/timers.h"

#include "frame/handler.h"

namespace {

using ClockVector = std::array<double, 6>;

constexpr std::string_view ticTocGlobal = "TICTOC";
constexpr double clockVectorTick = 1 / 1e6;

TicTocMode mode = TicTocMode::PerformanceCounter;

kaArray* createRow(std::span<const double> values) {
    kaArray* row = kaCreateDoubleMatrix(1, values.size());
    std::ranges::copy(values, kaWritableElements<double>(row).begin());
    return row;
}

[[noreturn]] void raiseCallTicFirst() {
    const bool usesPerformanceCounter =
        mode == TicTocMode::PerformanceCounter || mode == TicTocMode::TimeOfDay;
    kaSimpleErrMsgIdAndTxt("KORVEX:toc:callTicFirst",
                           usesPerformanceCounter
                               ? "You must call TIC without an output argument before calling TOC "
                                 "without an input argument."
                               : "You must call TIC before calling TOC.");
}

// ---- Counters -----------------------------------------------------------------------------------

PerfSource perfSource() {
    return mode == TicTocMode::TimeOfDay ? PerfSource::TimeOfDay : PerfSource::Monotonic;
}

std::uint64_t readCounter() {
    return mode == TicTocMode::CpuCounter ? utCPUcount() : utPERFtic(perfSource());
}

double counterSpeed() {
    return mode == TicTocMode::CpuCounter ? utGetCPUspeedVL() : utGetPERFspeed();
}

double secondsSince(std::uint64_t start) {
    return mode == TicTocMode::CpuCounter ? utCPUtoc(start, counterSpeed())
                                          : utPERFtoc(perfSource(), start, counterSpeed());
}

std::optional<std::uint64_t> storedStart() {
    return mode == TicTocMode::CpuCounter ? utGetCPUcount() : utGetPERFcount();
}

void storeStart(std::optional<std::uint64_t> start) {
    mode == TicTocMode::CpuCounter ? utSetCPUcount(start) : utSetPERFcount(start);
}

// ---- The clock vector ---------------------------------------------------------------------------

ArrayPtr getTicTocGlobal() {
    const kaArray* start = inFindArrayInWS(inGetGlobalWS(), ticTocGlobal);
    return ArrayPtr(start ? kaCreateSharedDataCopy(start) : nullptr);
}

void putTicTocGlobal(const kaArray* start) {
    if (start) inAssignInWS(inGetGlobalWS(), ticTocGlobal, start);
}

double dayNumber(std::span<const double> clock) {
    const ArrayPtr date(createRow(clock.first(3)));
    const kaArray* inputs[] = {date};
    return kaGetScalar(inCallForValue("datenumka", inputs));
}

double tocClockVector() {
    const ClockVector now = utWallClock();
    const ArrayPtr global = getTicTocGlobal();
    if (!global || kaIsEmpty(global)) raiseCallTicFirst();
    if (!kaIsDouble(global) || kaIsComplex(global) || kaIsSparse(global) || !kaIsVector2D(global) ||
        kaGetN(global) < now.size()) {
        kaErrMsgIdAndTxt("KORVEX:toc:badTictocGlobal",
                         "Global TICTOC must be a vector returned by CLOCK.");
    }

    const auto start = kaElements<double>(global);
    return (dayNumber(now) - dayNumber(start)) * 86400 + (now[3] - start[3]) * 3600 +
           (now[4] - start[4]) * 60 + (now[5] - start[5]);
}

// ---- The stopwatch ------------------------------------------------------------------------------

void tic() {
    if (mode == TicTocMode::ClockVector) {
        putTicTocGlobal(ArrayPtr(createRow(utWallClock())));
    } else {
        storeStart(readCounter());
    }
}

double toc() {
    if (mode == TicTocMode::ClockVector) return tocClockVector();
    const auto start = storedStart();
    if (!start) raiseCallTicFirst();
    return secondsSince(*start);
}

double toc(const kaArray* start) {
    if (kaGetClassID(start) != ClassId::Uint64 || !kaIsScalar(start)) {
        kaErrMsgIdAndTxt("KORVEX:toc:wrongTocArgument", "Argument to TOC must be a uint64 scalar.");
    }
    return secondsSince(kaElements<std::uint64_t>(start)[0]);
}

double smallestTicTocInterval() {
    double smallest = 0;
    for (int round = 0; round < 100; ++round) {
        tic();
        const double elapsed = toc();
        if (elapsed > 0 && (smallest == 0 || elapsed < smallest)) smallest = elapsed;
    }
    return smallest;
}

}  // namespace

TicTocMode ticTocMode() noexcept {
    return mode;
}

void setTicTocMode(TicTocMode newMode) {
    mode = newMode;
    counterSpeed();  // Measuring a speed takes time, which must not go into the first toc.
}

double ticTocResolution() {
    switch (mode) {
        case TicTocMode::PerformanceCounter:
            return std::fmax(utPERFresolution(perfSource()), 1 / utGetPERFspeed());
        case TicTocMode::TimeOfDay:
            return std::fmax(utPERFresolution(perfSource()), 1 / utGettimeofdaySpeed());
        case TicTocMode::CpuCounter: return 1 / counterSpeed();
        default: return clockVectorTick;
    }
}

double ticTocOverhead() {
    if (mode == TicTocMode::ClockVector) {
        const ArrayPtr start = getTicTocGlobal();
        const double overhead = smallestTicTocInterval();
        putTicTocGlobal(start);
        return std::fmax(overhead, clockVectorTick);
    }
    const auto start = storedStart();
    const double overhead = smallestTicTocInterval();
    storeStart(start);
    return std::fmax(overhead, 1 / counterSpeed());
}

void bnWallClockFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray*[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1});
    plhs[0] = createRow(utWallClock());
}

void bnCpuTimeFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray*[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1});
    plhs[0] = kaCreateDoubleScalar(utCPUtime());
}

void bnTicFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray*[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1});
    if (nlhs == 1) {
        plhs[0] = kaCreateScalar(readCounter());
    } else {
        tic();
    }
}

void bnTocFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .maxIn = 1});
    const double elapsed = nrhs == 1 ? toc(prhs[0]) : toc();
    if (nlhs == 1) {
        plhs[0] = kaCreateDoubleScalar(elapsed);
    } else if (mode == TicTocMode::CpuCounter) {
        utPrintf(svXlate("Elapsed time is %.9f seconds.\n"), elapsed);
    } else {
        utPrintf(svXlate("Elapsed time is %f seconds.\n"), elapsed);
    }
}
