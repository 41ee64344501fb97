// What tests, benchmarks and fuzz targets need to drive the library. Each keeps a
// `korvex::interpreter::Session` alive, which loads it.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/ka.h"

#include "ut/hooks.h"

namespace korvex::test {

/// An empty folder that is the current one while this object lives, and is removed with it.
class TemporaryFolder {
public:
    TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

void writeBytes(const std::filesystem::path& file, std::string_view bytes);
std::string readBytes(const std::filesystem::path& file);

/// Collects what the command window prints while this object lives.
class CapturedConsole final : public ut::Console {
public:
    CapturedConsole() { ut::setConsole(this); }
    CapturedConsole(const CapturedConsole&) = delete;
    ~CapturedConsole() override { ut::setConsole(nullptr); }

    bool write(ut::Channel channel, std::string_view text) override {
        (channel == ut::Channel::Output ? output : errors) += text;
        return true;
    }

    void clear() {
        output.clear();
        errors.clear();
    }

    std::string output;
    std::string errors;
};

/// Counts the blocks of the host heap that are allocated, less those released, while it lives.
class LiveBlocks final : utMemAllocatorHook {
public:
    LiveBlocks() { utInstallMemAllocatorHook(*this); }
    LiveBlocks(const LiveBlocks&) = delete;
    ~LiveBlocks() override { utUninstallMemAllocatorHook(*this); }

    long count() const { return count_; }

private:
    void noteAllocation(void*) noexcept override { ++count_; }
    void noteRelease(void*) noexcept override { --count_; }

    long count_ = 0;
};

/// An export of the loaded library, or null.
void* librarySymbol(const char* name);
/// The library's table, as the host gets it.
const KLFcnTable& handlerTable();

/// A builtin that is called straight through its gateway, with no interpreter in between.
class Builtin {
public:
    explicit Builtin(std::string_view name);
    explicit Builtin(GatewayHandler handler) : handler_(handler) {}

    GatewayHandler handler() const { return handler_; }

    /// Asks for one output.
    ArrayPtr operator()(std::initializer_list<const kaArray*> arguments) const;
    /// Asks for `outputs`, and returns at least one, which may be null.
    std::vector<ArrayPtr> call(int outputs, std::vector<const kaArray*> arguments) const;

private:
    GatewayHandler handler_;
};

inline ArrayPtr textArray(std::string_view text) {
    return ArrayPtr(kaCreateString(text));
}

inline ArrayPtr numberArray(double value) {
    return ArrayPtr(kaCreateDoubleScalar(value));
}

}  // namespace korvex::test
