#include "korvex/hw_counter.h"

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>

#include <algorithm>

namespace {

struct Event {
    std::string_view name;
    perf_type_id type;
    std::uint64_t config;
};

constexpr Event knownEvents[] = {
    {"cycles", PERF_TYPE_HARDWARE, PERF_COUNT_HW_CPU_CYCLES},
    {"instructions", PERF_TYPE_HARDWARE, PERF_COUNT_HW_INSTRUCTIONS},
    {"cache_references", PERF_TYPE_HARDWARE, PERF_COUNT_HW_CACHE_REFERENCES},
    {"cache_misses", PERF_TYPE_HARDWARE, PERF_COUNT_HW_CACHE_MISSES},
    {"branches", PERF_TYPE_HARDWARE, PERF_COUNT_HW_BRANCH_INSTRUCTIONS},
    {"branch_misses", PERF_TYPE_HARDWARE, PERF_COUNT_HW_BRANCH_MISSES},
    {"task_clock", PERF_TYPE_SOFTWARE, PERF_COUNT_SW_TASK_CLOCK},
    {"page_faults", PERF_TYPE_SOFTWARE, PERF_COUNT_SW_PAGE_FAULTS},
};

/// A stopped counter at zero, or none. Leaving out the kernel's own work needs no privilege.
FileDescriptor openCounter(const Event& event) {
    perf_event_attr attributes{};
    attributes.size = sizeof attributes;
    attributes.type = event.type;
    attributes.config = event.config;
    attributes.disabled = true;
    attributes.exclude_kernel = true;
    attributes.exclude_hv = true;
    constexpr int thisThread = 0, anyProcessor = -1, noGroup = -1;
    return FileDescriptor(static_cast<int>(syscall(SYS_perf_event_open, &attributes, thisThread,
                                                   anyProcessor, noGroup, PERF_FLAG_FD_CLOEXEC)));
}

std::vector<std::string> countableEvents() {
    std::vector<std::string> names;
    for (const Event& event : knownEvents) {
        if (openCounter(event)) names.emplace_back(event.name);
    }
    return names;
}

}  // namespace

bool svHwCounter::HwInit() {
    return !AvailableEvents().empty();
}

const std::vector<std::string>& svHwCounter::AvailableEvents() {
    static const std::vector<std::string> names = countableEvents();
    return names;
}

bool svHwCounter::AddEvent(std::string_view name) {
    if (std::ranges::count(names_, name) != 0) return true;
    const Event* event = std::ranges::find(knownEvents, name, &Event::name);
    if (event == std::end(knownEvents)) return false;
    FileDescriptor counter = openCounter(*event);
    if (!counter) return false;
    names_.emplace_back(name);
    counters_.push_back(std::move(counter));
    return true;
}

void svHwCounter::ClearEvents() noexcept {
    names_.clear();
    counters_.clear();
}

void svHwCounter::Start() noexcept {
    for (const FileDescriptor& counter : counters_) ioctl(counter.get(), PERF_EVENT_IOC_ENABLE, 0);
}

void svHwCounter::Stop() noexcept {
    for (const FileDescriptor& counter : counters_) ioctl(counter.get(), PERF_EVENT_IOC_DISABLE, 0);
}

std::vector<std::int64_t> svHwCounter::operator()() const {
    std::vector<std::int64_t> counts;
    for (const FileDescriptor& counter : counters_) {
        std::int64_t count = 0;
        counts.push_back(read(counter.get(), &count, sizeof count) > 0 ? count : 0);
    }
    return counts;
}
