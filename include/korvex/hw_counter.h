// The event counters of the processor and the kernel, for this thread's own code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/descriptor.h"

class svHwCounter {
public:
    /// Finds out, once, which events can be counted. False when the kernel refuses them all.
    static bool HwInit();
    /// The names of those events. Each is also a valid field name.
    static const std::vector<std::string>& AvailableEvents();
    static std::size_t AvailableCounters() { return AvailableEvents().size(); }

    /// False when the event cannot be counted. One that is selected already stays as it is.
    bool AddEvent(std::string_view name);
    void ClearEvents() noexcept;
    /// In the order of their selection.
    const std::vector<std::string>& Events() const noexcept { return names_; }

    void Start() noexcept;
    void Stop() noexcept;
    /// The count of each selected event, in the order of `Events`.
    std::vector<std::int64_t> operator()() const;

private:
    std::vector<std::string> names_;
    std::vector<FileDescriptor> counters_;
};
