#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "korvex/ut.h"

#include "ut/hooks.h"

namespace korvex::ut {
namespace {

class StandardStreams final : public Console {
public:
    bool write(Channel channel, std::string_view text) override {
        // Where both streams go to one place, they must arrive in order.
        if (channel == Channel::Error) flush();
        std::FILE* stream = channel == Channel::Error ? stderr : stdout;
        return text.empty() || std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    }

    void flush() override { std::fflush(stdout); }

    std::size_t wrapColumns() const override {
        winsize window{};
        return ioctl(STDERR_FILENO, TIOCGWINSZ, &window) == 0 ? window.ws_col : 0;
    }
};

StandardStreams standardStreams;
Console* currentConsole = &standardStreams;
int redirectionCount = 0;
bool hotlinks = false;

}  // namespace

Console& console() noexcept {
    return *currentConsole;
}

void setConsole(Console* console) noexcept {
    currentConsole = console ? console : &standardStreams;
}

int& redirections() noexcept {
    return redirectionCount;
}

void setHotlinks(bool on) noexcept {
    hotlinks = on;
}

}  // namespace korvex::ut

using namespace korvex::ut;

bool utPuts(std::string_view text) {
    return console().write(redirections() > 0 ? Channel::Error : Channel::Output, text);
}

int utPrintf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int printed = utVprintf(format, arguments);
    va_end(arguments);
    return printed;
}

int utVprintf(const char* format, va_list arguments) {
    const std::string text = utVSprintf(format, arguments);
    return utPuts(text) ? static_cast<int>(text.size()) : -1;
}

std::string utSprintf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = utVSprintf(format, arguments);
    va_end(arguments);
    return text;
}

std::string utVSprintf(const char* format, va_list arguments) {
    std::array<char, 256> shortText;
    va_list firstTry;
    va_copy(firstTry, arguments);
    const int needed = std::vsnprintf(shortText.data(), shortText.size(), format, firstTry);
    va_end(firstTry);
    if (needed < 0) throw exceptionFor(HostMessage::OutOfMemory);

    const auto length = static_cast<std::size_t>(needed);
    if (length < shortText.size()) return {shortText.data(), length};
    std::string text(length, '\0');
    std::vsnprintf(text.data(), length + 1, format, arguments);
    return text;
}

bool utPrintfIsHot() {
    return hotlinks;
}

void utStreamUtilities::redirectOutToErr() noexcept {
    ++redirections();
}

void utStreamUtilities::undoRedirectOutToErr() noexcept {
    if (redirections() > 0) --redirections();
}
