// The hook that counts the traffic of the host heap.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "korvex/interpreter.h"
#include "korvex/ut.h"

/// Which stacks to capture at some moment.
struct StackChoice {
    bool language = false;
    bool c = false;
};

struct CapturedStacks {
    std::vector<inStackFrame> language;
    std::vector<void*> c;
};

/// Sizes are in bytes, as the memory manager reports its blocks.
struct MemTicTocStats {
    std::uint64_t totalAllocated = 0;
    std::uint64_t totalFreed = 0;
    std::uint64_t peak = 0;  ///< The most by which the first of those ever exceeded the second.
    std::uint64_t largestAllocated = 0;
    std::uint64_t allocations = 0;
    std::uint64_t releases = 0;
    CapturedStacks atPeak;
    CapturedStacks atLargest;
};

/// Measures blocks of the host heap in the way of one memory manager.
class bnMemSizer {
public:
    virtual ~bnMemSizer() = default;
    /// 0 when the size is unknown.
    virtual std::size_t blockSize(void* block) const noexcept = 0;
};

/// Whether the host's memory manager tells the sizes of its blocks.
bool probeMemSizer();

class bnMemTicTocCounter final : public utMemAllocatorHook {
public:
    bnMemTicTocCounter();
    bnMemTicTocCounter(const bnMemTicTocCounter&) = delete;
    ~bnMemTicTocCounter() override { stop(); }

    /// Counts from zero, also when it was counting already.
    void start(StackChoice atPeak, StackChoice atLargest);
    /// Returns what was counted since `start`, and forgets it.
    MemTicTocStats stop() noexcept;

    void noteAllocation(void* block) noexcept override;
    void noteRelease(void* block) noexcept override;

private:
    void capture(StackChoice choice, CapturedStacks& stacks) noexcept;

    std::unique_ptr<const bnMemSizer> sizer_;
    bool installed_ = false;
    bool capturing_ = false;
    StackChoice atPeak_;
    StackChoice atLargest_;
    MemTicTocStats stats_;
};
