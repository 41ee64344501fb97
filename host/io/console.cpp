#include "korvex/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "ut/hooks.h"

namespace {

bool bellOn = true;

winsize windowSize() {
    winsize window{};
    const bool known = ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_col > 0;
    return known ? window : winsize{.ws_row = 24, .ws_col = 80};
}

}  // namespace

void ioFlush() {
    korvex::ut::console().flush();
}

int ioGetNumWindowColumns() {
    return windowSize().ws_col;
}

int ioGetNumWindowRows() {
    return windowSize().ws_row;
}

bool ioStopPrinting() {
    return utIsInterruptPending() || std::ferror(stdout) != 0;
}

void ioBuzz() {
    if (!bellOn) return;
    utPuts("\a");
    ioFlush();
}

void ioSetBuzz(bool on) {
    bellOn = on;
}

bool ioGetBuzz() {
    return bellOn;
}

ioWarningWrappingDisablor::ioWarningWrappingDisablor() noexcept
    : wasWrapping_(korvex::ut::setWarningWrapping(false)) {}

ioWarningWrappingDisablor::~ioWarningWrappingDisablor() {
    korvex::ut::setWarningWrapping(wasWrapping_);
}
