#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "korvex/ut.h"

#include "ut/hooks.h"

namespace korvex::ut {
namespace {

/// The text as a terminal shows it: each hyperlink becomes its label, since there is no desktop
/// to render it. The markup stays when the feature "hotlinks" is on.
std::string_view shownText(std::string_view text, std::string& buffer) {
    constexpr std::string_view opening = "<a href=\"", closing = "</a>";
    constexpr auto npos = std::string_view::npos;
    std::size_t link = utPrintfIsHot() ? npos : text.find(opening);
    if (link == npos) return text;
    buffer.clear();
    std::size_t shown = 0;
    for (; link != npos; link = text.find(opening, shown)) {
        const std::size_t targetEnd = text.find_first_of("\"\n", link + opening.size());
        if (targetEnd == npos || !text.substr(targetEnd).starts_with("\">")) break;
        const std::size_t labelStart = targetEnd + 2;
        const std::size_t labelEnd = text.find(closing, labelStart);
        if (labelEnd == npos) break;
        buffer.append(text.substr(shown, link - shown));
        buffer.append(text.substr(labelStart, labelEnd - labelStart));
        shown = labelEnd + closing.size();
    }
    return buffer.append(text.substr(shown));
}

bool sameFile(int first, int second) {
    struct stat one = {};
    struct stat other = {};
    return fstat(first, &one) == 0 && fstat(second, &other) == 0 && one.st_dev == other.st_dev &&
           one.st_ino == other.st_ino;
}

class StandardStreams final : public Console {
public:
    bool write(Channel channel, std::string_view text) override {
        // Where both streams go to one place, they must arrive in order.
        if (channel != Channel::Output) flush();
        const Stream stream = channel == Channel::Output ? Stream::Out : Stream::Err;
        if (channel == Channel::Message && lineOpenBefore(stream) && !put(stream, "\n")) {
            return false;
        }
        return put(stream, shownText(text, shown_));
    }

    void flush() override { std::fflush(stdout); }

    std::size_t wrapColumns() const override {
        winsize window{};
        return ioctl(STDERR_FILENO, TIOCGWINSZ, &window) == 0 ? window.ws_col : 0;
    }

    void noteEchoed(std::string_view text) override {
        if (text.empty()) return;
        // What a terminal echoes shows only there.
        if (isatty(STDOUT_FILENO)) lineOpen_[Out] = !text.ends_with('\n');
        if (isatty(STDERR_FILENO)) lineOpen_[Err] = !text.ends_with('\n');
    }

private:
    enum Stream : std::size_t { Out, Err };

    bool put(Stream stream, std::string_view text) {
        if (text.empty()) return true;
        lineOpen_[stream] = !text.ends_with('\n');
        last_ = stream;
        return std::fwrite(text.data(), 1, text.size(), stream == Out ? stdout : stderr) ==
               text.size();
    }

    /// Whether the line that text written to the stream would continue holds something already.
    bool lineOpenBefore(Stream stream) const {
        const bool oneScreen = sameFile(STDOUT_FILENO, STDERR_FILENO);
        return lineOpen_[oneScreen ? last_ : stream];
    }

    std::array<bool, 2> lineOpen_{};
    Stream last_ = Out;
    std::string shown_;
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
