#include "runtime/allocation_counter.h"

#include <malloc.h>

#include "korvex/diagnostics.h"

namespace {

constexpr std::size_t stackDepth = 16;
/// The frames of the capture itself, of the hook and of the allocator.
constexpr std::size_t ownFrames = 4;

struct SystemMemSizer final : bnMemSizer {
    std::size_t blockSize(void* block) const noexcept override { return malloc_usable_size(block); }
};

struct CacheMemSizer final : bnMemSizer {
    std::size_t blockSize(void*) const noexcept override { return 0; }
};

struct VlMemSizer final : bnMemSizer {
    std::size_t blockSize(void* block) const noexcept override { return utGetBlockSize(block); }
};

/// The host answers for its debugging manager through the same call.
using DebugMemSizer = VlMemSizer;

std::unique_ptr<const bnMemSizer> chooseMemSizer() {
    const std::string_view manager = utGetMemMgrConfig().name;
    if (manager == "system") return std::make_unique<SystemMemSizer>();
    if (manager == "debug") return std::make_unique<DebugMemSizer>();
    if (manager == "cache") return std::make_unique<CacheMemSizer>();
    return std::make_unique<VlMemSizer>();
}

}  // namespace

bool probeMemSizer() {
    HostVector<std::byte> block(16);
    return chooseMemSizer()->blockSize(block.data()) != 0;
}

bnMemTicTocCounter::bnMemTicTocCounter() : sizer_(chooseMemSizer()) {}

void bnMemTicTocCounter::start(StackChoice atPeak, StackChoice atLargest) {
    stats_ = {};
    atPeak_ = atPeak;
    atLargest_ = atLargest;
    if (!std::exchange(installed_, true)) utInstallMemAllocatorHook(*this);
}

MemTicTocStats bnMemTicTocCounter::stop() noexcept {
    if (std::exchange(installed_, false)) utUninstallMemAllocatorHook(*this);
    return std::exchange(stats_, {});
}

void bnMemTicTocCounter::noteAllocation(void* block) noexcept {
    if (capturing_) return;
    const std::uint64_t size = block ? sizer_->blockSize(block) : 0;
    ++stats_.allocations;
    stats_.totalAllocated += size;
    if (size > stats_.largestAllocated) {
        stats_.largestAllocated = size;
        capture(atLargest_, stats_.atLargest);
    }
    // Blocks from before the start are released too, so the balance may be negative.
    if (stats_.totalAllocated > stats_.totalFreed + stats_.peak) {
        stats_.peak = stats_.totalAllocated - stats_.totalFreed;
        capture(atPeak_, stats_.atPeak);
    }
}

void bnMemTicTocCounter::noteRelease(void* block) noexcept {
    if (capturing_) return;
    ++stats_.releases;
    stats_.totalFreed += block ? sizer_->blockSize(block) : 0;
}

void bnMemTicTocCounter::capture(StackChoice choice, CapturedStacks& stacks) noexcept {
    capturing_ = true;
    try {
        if (choice.c) stacks.c = utSaveCallStack(stackDepth, ownFrames);
        if (choice.language) stacks.language = inQueryKfunctionStack(stackDepth);
    } catch (const std::bad_alloc&) {
        stacks = {};  // The allocation that is being counted must not fail for this.
    }
    capturing_ = false;
}
