#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/session.h"
#include "target.h"

namespace {

struct Setting {
    korvex::interpreter::Session session;
    korvex::test::TemporaryFolder folder;
    korvex::test::CapturedConsole console;
};

/// The flags whose value names a file or folder, or the start of one.
constexpr std::string_view pathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                          "-features_dir=", "-merge_control_file="};

/// An argument with its path made absolute, since each input runs in a folder of its own.
std::string resolved(std::string_view argument) {
    const auto absolute = [](std::string_view path) {
        return std::filesystem::absolute(std::filesystem::path(path)).string();
    };
    if (!argument.starts_with('-')) return absolute(argument);
    for (const std::string_view flag : pathFlags) {
        if (argument.starts_with(flag) && argument.size() > flag.size()) {
            return std::string(flag) + absolute(argument.substr(flag.size()));
        }
    }
    return std::string(argument);
}

}  // namespace

/// An input may well ask for an absurd size. That must be the host's error, not the sanitizer's.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=256";
}

/// Resolves the paths among the arguments before anything changes folder, and lets the target's
/// inputs grow to its own length unless the command line says otherwise.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    arguments.emplace_back((*argv)[0]);
    bool lengthGiven = false;
    bool artifactPlaced = false;
    for (int i = 1; i < *argc; ++i) {
        const std::string_view argument = (*argv)[i];
        lengthGiven = lengthGiven || argument.starts_with("-max_len=");
        artifactPlaced = artifactPlaced || argument.starts_with("-artifact_prefix=") ||
                         argument.starts_with("-exact_artifact_path=");
        arguments.push_back(resolved(argument));
    }
    if (!lengthGiven && KORVEX_FUZZ_MAX_LEN > 0)
        arguments.push_back("-max_len=" + std::to_string(KORVEX_FUZZ_MAX_LEN));
    // An input that breaks the target is written where the fuzzer was started, not into the
    // temporary folder in which the inputs run.
    if (!artifactPlaced) {
        arguments.push_back("-artifact_prefix=" + std::filesystem::current_path().string() + "/");
    }
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(arguments.size());
    *argv = pointers.data();
    return 0;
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
