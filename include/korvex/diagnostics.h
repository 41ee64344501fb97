// A look inside the running host: its heap, the stack of its C++ code, and failed assertions.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <span>
#include <string_view>
#include <vector>

struct utMemMgrConfig {
    /// "system" when every block of the heap is one of `malloc`.
    std::string_view name;
};

utMemMgrConfig utGetMemMgrConfig() noexcept;
/// The usable bytes of a block of the heap, whichever manager serves it.
std::size_t utGetBlockSize(void* block) noexcept;

/// At most `depth` return addresses, innermost first, after leaving out `skipped` of them. Takes
/// nothing from the host heap.
std::vector<void*> utSaveCallStack(std::size_t depth, std::size_t skipped);

namespace Vantrel::System {

/// A line for each frame: its module, its offset there, and its function where that is exported.
void utPrintCallStackToStream(std::span<void* const> frames, std::ostream& stream);

}  // namespace Vantrel::System

/// Reports a failure that should not happen, as an `InternalException`.
[[noreturn]] void ut_assertstr(std::string_view claim, std::string_view source, unsigned line,
                               std::string_view detail);
