// The features "hwtic" and "hwtoc", which count the processor's events between two points.
#include <cstdio>

#include "korvex/hw_counter.h"

#include "frame/exported_object.h"
#include "frame/handler.h"
#include "frame/registration.h"

// Creating one registers both features; the object holds no data.
struct HwTicTocRegistration {
    HwTicTocRegistration();
};

KORVEX_EXPORT_OBJECT(svHwCounter, hwcounter)
/// The counts at the last "hwtic".
KORVEX_EXPORT_OBJECT(std::vector<std::int64_t>, current)
KORVEX_EXPORT_OBJECT(HwTicTocRegistration, RegHwTicToc)

namespace {

// Called by both features before they touch the counter, so that a machine without support gets an
// error that names the feature.
void requireCounters(const char* feature) {
    if (!svHwCounter::HwInit()) {
        kaErrMsgIdAndTxt("KORVEX:hwtictoc:unsupported", "%s is not supported.", feature);
    }
}

/// To the process's standard output, not to the command window.
void listEvents() {
    std::printf("Number of usable events = %zu\nAvailable events:\n",
                svHwCounter::AvailableCounters());
    for (const std::string& name : svHwCounter::AvailableEvents()) {
        std::printf("  %s\n", name.c_str());
    }
    // Output through stdio may sit in a buffer; the flush makes the list appear before the command
    // returns.
    std::fflush(stdout);
}

void hwticFeature(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxIn = unlimited});
    requireCounters("hwtic");
    // Starts afresh: the counter is stopped before its events change, and the old counts go with
    // the old events, whose positions they match.
    hwcounter->Stop();
    hwcounter->ClearEvents();
    current->clear();

    for (const kaArray* argument : argumentsOf(nrhs, prhs)) {
        const std::string event = stringArgument(argument);
        // "-h" ends the command at once. The counter stays stopped and `current` stays empty, for
        // the reset above has already happened.
        if (event == "-h") return listEvents();
        if (!hwcounter->AddEvent(event)) {
            kaErrMsgIdAndTxt("KORVEX:hwtictoc:bad_event", "hwtic('%s') is not supported.",
                             event.c_str());
        }
    }
    // Runs only after every event was accepted. The counts read just after the start are the base
    // that hwtoc subtracts.
    hwcounter->Start();
    *current = (*hwcounter)();
}

void hwtocFeature(int nlhs, kaArray* plhs[], int nrhs, const kaArray*[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1});
    requireCounters("hwtoc");
    // Read before the stop and before the result is built, so that this work is not counted.
    const std::vector<std::int64_t> now = (*hwcounter)();
    hwcounter->Stop();

    // One field for each event. The loop sets fields by position, so the counts must come in the
    // same order as the events.
    plhs[0] = kaCreateStructMatrix(1, 1, hwcounter->Events());
    for (std::size_t i = 0; i < now.size(); ++i) {
        // A count of 1500 at "hwtic" and 4200 now gives 2700. Where no base was stored, as after
        // hwtic('-h'), the count is taken from 0.
        const std::int64_t count = now[i] - (i < current->size() ? (*current)[i] : 0);
        kaSetFieldByNumber(plhs[0], 0, i, kaCreateScalar(static_cast<std::uint64_t>(count)));
    }
}

}  // namespace

HwTicTocRegistration::HwTicTocRegistration() {
    svRegisterFeature("hwtic", 0, nullptr, hwticFeature);
    svRegisterFeature("hwtoc", 0, nullptr, hwtocFeature);
}

// Both objects are set up before the registration, because the features use `hwcounter` and
// `current` without testing them.
void registerHardwareCounters() {
    init_hwcounter(1);
    init_current(1);
    init_RegHwTicToc(1);
}
