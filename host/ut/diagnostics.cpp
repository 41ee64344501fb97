#include "korvex/diagnostics.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <sstream>

#include <boost/core/demangle.hpp>

#include "korvex/ut.h"

utMemMgrConfig utGetMemMgrConfig() noexcept {
    return {.name = "system"};
}

std::size_t utGetBlockSize(void* block) noexcept {
    return malloc_usable_size(block);
}

std::vector<void*> utSaveCallStack(std::size_t depth, std::size_t skipped) {
    std::vector<void*> frames(skipped + depth);
    const int found = backtrace(frames.data(), static_cast<int>(frames.size()));
    return {frames.begin() + std::min(static_cast<int>(skipped), found), frames.begin() + found};
}

void Vantrel::System::utPrintCallStackToStream(std::span<void* const> frames,
                                               std::ostream& stream) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        Dl_info place{};
        if (dladdr(frames[i], &place) == 0) place = {.dli_fname = "?"};
        const auto offset = reinterpret_cast<std::uintptr_t>(frames[i]) -
                            reinterpret_cast<std::uintptr_t>(place.dli_fbase);
        stream << utSprintf("[%2zu] %s+%#zx", i, place.dli_fname, offset);
        if (place.dli_sname) stream << ' ' << boost::core::demangle(place.dli_sname);
        stream << '\n';
    }
}

void ut_assertstr(std::string_view claim, std::string_view source, unsigned line,
                  std::string_view detail) {
    std::ostringstream message;
    message << "Assertion failed" << claim << " at " << source << ':' << line << ": " << detail;
    throw Vantrel::System::InternalException(message.str());
}
