// memory: the limits of the address space, on a platform that reports them.
#include <array>
#include <limits>

#include "frame/handler.h"

namespace {

struct MemoryData {
    MemoryData() { figures.fill(std::numeric_limits<double>::quiet_NaN()); }
    virtual ~MemoryData() = default;

    /// Fills in the figures; false when the platform has none.
    virtual bool query() = 0;

    std::array<double, 10> figures;
};

/// Linux sets no fixed limits that it could report.
struct MemoryData_platform final : MemoryData {
    bool query() override { return false; }
};

}  // namespace

void bnMemoryFcn(int nlhs, kaArray*[], int nrhs, const kaArray*[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 2});
    if (MemoryData_platform data; !data.query()) {
        kaErrMsgIdAndTxt("KORVEX:memory:unsupported",
                         "Function MEMORY is not available on this platform.");
    }
}
