#include <cstdint>

#include "interpreter/session.h"
#include "target.h"

namespace {

struct Setting {
    korvex::interpreter::Session session;
    korvex::test::TemporaryFolder folder;
    korvex::test::CapturedConsole console;
};

}  // namespace

/// An input may well ask for an absurd size. That must be the host's error, not the sanitizer's.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=256";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setting setting;
    setting.console.clear();
    try {
        korvex::fuzz::fuzzOne({reinterpret_cast<const char*>(data), size});
    } catch (const Vantrel::System::IUserException& error) {
        if (error.identifier() == "KORVEX:internalError") throw;
    }
    return 0;
}
