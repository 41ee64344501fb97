#include <malloc.h>
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "korvex/ut.h"

#include "ut/hooks.h"

int static_ref_okay = 0;

namespace {

// No machine has this much, and asking for it would only upset the allocator underneath.
constexpr std::size_t largestBlock = std::size_t{1} << 39;
constexpr std::size_t hugePage = std::size_t{2} << 20;
constexpr std::size_t ownMappingFrom = std::size_t{32} << 20;

utMemAllocatorHook* installedHook = nullptr;
std::size_t allocationsUntilFailure = 0;

bool mayAllocate(std::size_t bytes) {
    if (allocationsUntilFailure != 0 && --allocationsUntilFailure == 0) return false;
    return bytes <= largestBlock;
}

void* noted(void* block) {
    if (installedHook && block) installedHook->noteAllocation(block);
    return block;
}

/// Filling a large block is mostly page faults, unless its pages are large too. The advice covers
/// all pages of the block: the kernel could no longer resize a mapping that it had split.
void* withHugePages(void* block, std::size_t bytes) {
    if (bytes < hugePage || !block) return block;
    const std::size_t offset = reinterpret_cast<std::uintptr_t>(block) % ::getpagesize();
    ::madvise(static_cast<char*>(block) - offset, offset + ::malloc_usable_size(block),
              MADV_HUGEPAGE);
    return block;
}

// The C library may answer a request for nothing with null, which would read as a failure.
std::size_t atLeastOne(std::size_t bytes) {
    return bytes == 0 ? 1 : bytes;
}

/// A size that, with the C library's header, fills whole huge pages. The kernel aligns such a
/// mapping to them.
constexpr std::size_t inWholePages(std::size_t bytes) {
    constexpr std::size_t header = 64;
    return (bytes + header + hugePage - 1) / hugePage * hugePage - header;
}

#ifndef KORVEX_SANITIZE
/// The C library writes its header into a new mapping before the advice is given, so that the
/// mapping's first huge page would be made of small ones, one fault each. That page is made whole
/// at once instead, where the kernel can and the mapping starts on it.
void collapseFirstHugePage(void* block) {
#ifdef MADV_COLLAPSE
    constexpr int collapse = MADV_COLLAPSE;
#else
    constexpr int collapse = 25;  // Linux 6.1 and later.
#endif
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    if (address % hugePage >= static_cast<std::uintptr_t>(::getpagesize())) return;
    ::madvise(static_cast<char*>(block) - address % hugePage, hugePage, collapse);
}
#endif

/// A block in a mapping of its own, where all pages can be huge and growing takes no copy. The C
/// library maps a request that is larger than anything it has free, and the block keeps that
/// mapping when it is cut down. A sanitizer's heap does neither.
void* allocateMapped(std::size_t bytes) {
#ifndef KORVEX_SANITIZE
    constexpr std::size_t moreThanIsFree = inWholePages(std::size_t{1} << 30);
    if (void* mapping = bytes < moreThanIsFree ? std::malloc(moreThanIsFree) : nullptr) {
        void* fitted = std::realloc(mapping, bytes);
        void* block = withHugePages(fitted ? fitted : mapping, bytes);
        collapseFirstHugePage(block);
        return block;
    }
#endif
    return withHugePages(std::malloc(bytes), bytes);
}

void* allocate(std::size_t bytes) {
    if (bytes >= ownMappingFrom) return allocateMapped(bytes);
    return withHugePages(std::malloc(atLeastOne(bytes)), bytes);
}

/// A block that has grown large is likely to grow further, so it moves, once, to a mapping.
void* reallocate(void* block, std::size_t bytes) {
    const std::size_t present = ::malloc_usable_size(block);
    if (!block || bytes < hugePage) {
        return withHugePages(std::realloc(block, atLeastOne(bytes)), bytes);
    }
    if (present >= hugePage) return withHugePages(std::realloc(block, inWholePages(bytes)), bytes);

    void* moved = allocateMapped(inWholePages(bytes));
    if (moved) {
        std::memcpy(moved, block, present);
        std::free(block);
    }
    return moved;
}

/// Small sizes go up in the steps in which the C library hands out memory, so that a reused block
/// holds what a new one of the size asked for would.
constexpr std::size_t stepOf(std::size_t bytes) {
    return (bytes + 7) / 16;
}
constexpr std::size_t bytesOfStep(std::size_t step) {
    return 16 * step + 8;
}

/// Freed small blocks by size, for reuse. The C library keeps such lists too, but each of its
/// calls costs several times what these do. For a sanitizer, a block on a shelf is poisoned but for
/// its link to the next, which a leak checker must be able to follow.
class SmallBlocks {
public:
    static constexpr std::size_t keptPerStep = 32;

    void* take(std::size_t step) noexcept {
        FreeBlock* block = heads_[step];
        if (!block) return nullptr;
        ASAN_UNPOISON_MEMORY_REGION(block, bytesOfStep(step));
        heads_[step] = block->next;
        --counts_[step];
        return block;
    }

    bool keep(void* memory, std::size_t step) noexcept {
        if (counts_[step] == keptPerStep) return false;
        heads_[step] = ::new (memory) FreeBlock{heads_[step]};
        ++counts_[step];
        ASAN_POISON_MEMORY_REGION(heads_[step] + 1, bytesOfStep(step) - sizeof(FreeBlock));
        return true;
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr std::size_t steps = stepOf(utSmallBlockLimit) + 1;

    std::array<FreeBlock*, steps> heads_{};
    std::array<std::uint8_t, steps> counts_{};
};

// The host is loaded with the program, never later, so its thread data can be reached directly.
[[gnu::tls_model("initial-exec")]] thread_local SmallBlocks smallBlocks;

}  // namespace

void* utMallocSmall(std::size_t bytes) noexcept {
    if (bytes > utSmallBlockLimit) return utMalloc(bytes);
    const std::size_t size = bytesOfStep(stepOf(bytes));
    if (!mayAllocate(size)) return nullptr;
    void* block = smallBlocks.take(stepOf(bytes));
    return noted(block ? block : std::malloc(size));
}

void utFreeSmall(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (bytes > utSmallBlockLimit) return utFree(block);
    if (installedHook) installedHook->noteRelease(block);
    if (!smallBlocks.keep(block, stepOf(bytes))) std::free(block);
}

void* utMalloc(std::size_t bytes) noexcept {
    return mayAllocate(bytes) ? noted(allocate(bytes)) : nullptr;
}

void* utCalloc(std::size_t count, std::size_t elementBytes) noexcept {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, elementBytes, &bytes) || !mayAllocate(bytes)) return nullptr;
    return noted(withHugePages(std::calloc(atLeastOne(bytes), 1), bytes));
}

void* utRealloc(void* block, std::size_t bytes) noexcept {
    if (!mayAllocate(bytes)) return nullptr;
    if (installedHook && block) installedHook->noteRelease(block);
    if (void* moved = reallocate(block, bytes)) return noted(moved);
    noted(block);
    return nullptr;
}

void utFree(void* block) noexcept {
    if (installedHook && block) installedHook->noteRelease(block);
    std::free(block);
}

void* utOutOfMemoryCheck(void* block) {
    if (!block) throw korvex::ut::exceptionFor(HostMessage::OutOfMemory);
    return block;
}

std::size_t utCheckedProduct(std::size_t a, std::size_t b) {
    std::size_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        throw korvex::ut::exceptionFor(HostMessage::OutOfMemory);
    }
    return product;
}

void utInstallMemAllocatorHook(utMemAllocatorHook& hook) noexcept {
    installedHook = &hook;
}

void utUninstallMemAllocatorHook(utMemAllocatorHook& hook) noexcept {
    if (installedHook == &hook) installedHook = nullptr;
}

std::size_t korvex::ut::failAllocation(std::size_t count) noexcept {
    return std::exchange(allocationsUntilFailure, count);
}
