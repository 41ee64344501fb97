// The features "mtic" and "mtoc", which measure the heap between two points.
#include <bitset>
#include <sstream>

#include "korvex/diagnostics.h"

#include "frame/exported_object.h"
#include "frame/handler.h"
#include "frame/registration.h"
#include "runtime/allocation_counter.h"

struct MemTicTocRegistration {
    MemTicTocRegistration();
};

KORVEX_EXPORT_OBJECT(bnMemTicTocCounter, counter)
KORVEX_EXPORT_OBJECT(MemTicTocRegistration, RegMemTicToc)

namespace {

void requireBlockSizes(const char* feature) {
    if (!probeMemSizer()) {
        kaErrMsgIdAndTxt("KORVEX:memtictoc:unsupported",
                         "%s is not supported with the current memory manager.", feature);
    }
}

kaArray* createLanguageStack(std::span<const inStackFrame> frames) {
    kaArray* stack = kaCreateStructMatrix(1, frames.size(), {"File", "Line"});
    for (std::size_t i = 0; i < frames.size(); ++i) {
        kaSetField(stack, i, "File", kaCreateString(frames[i].name));
        kaSetField(stack, i, "Line", kaCreateDoubleScalar(frames[i].line));
    }
    return stack;
}

void addStacks(kaArray* result, const std::string& moment, const CapturedStacks& stacks) {
    if (!stacks.language.empty()) {
        kaSetField(result, 0, moment + "KStack", createLanguageStack(stacks.language));
    }
    if (!stacks.c.empty()) {
        std::ostringstream text;
        Vantrel::System::utPrintCallStackToStream(stacks.c, text);
        kaSetField(result, 0, moment + "CStack", kaCreateString(text.str()));
    }
}

kaArray* memTicTocResult(const MemTicTocStats& stats) {
    kaArray* result = createStruct({
        {"TotalAllocated", kaCreateScalar(stats.totalAllocated)},
        {"TotalFreed", kaCreateScalar(stats.totalFreed)},
        {"LargestAllocated", kaCreateScalar(stats.largestAllocated)},
        {"NumAllocs", kaCreateScalar(stats.allocations)},
        {"NumFrees", kaCreateScalar(stats.releases)},
        {"Peak", kaCreateScalar(stats.peak)},
    });
    addStacks(result, "Peak", stats.atPeak);
    addStacks(result, "Largest", stats.atLargest);
    return result;
}

void mticFeature(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxIn = 1});
    requireBlockSizes("mtic");
    const std::bitset<4> stacks(nrhs == 1 && !kaIsEmpty(prhs[0]) ? kaGetScalarInt(prhs[0]) : 0);
    const StackChoice atPeak{.language = stacks[0], .c = stacks[2]};
    const StackChoice atLargest{.language = stacks[1], .c = stacks[3]};
    counter->start(atPeak, atLargest);
}

void mtocFeature(int nlhs, kaArray* plhs[], int nrhs, const kaArray*[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1});
    const MemTicTocStats stats = counter->stop();
    requireBlockSizes("mtoc");
    plhs[0] = memTicTocResult(stats);
}

}  // namespace

MemTicTocRegistration::MemTicTocRegistration() {
    svRegisterFeature("mtic", 0, nullptr, mticFeature);
    svRegisterFeature("mtoc", 0, nullptr, mtocFeature);
}

void registerAllocationCounters() {
    init_counter(1);
    init_RegMemTicToc(1);
}
