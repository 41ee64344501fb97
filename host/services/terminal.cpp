// The terminal as the host found it. There is no desktop, line editor or pager.
#include "korvex/terminal.h"

#include <unistd.h>

#include <optional>

namespace {

std::optional<termios> settingsOfStandardInput() {
    termios settings{};
    if (tcgetattr(STDIN_FILENO, &settings) != 0) return std::nullopt;
    return settings;
}

const std::optional<termios> pristineSettings = settingsOfStandardInput();

}  // namespace

const termios* svGetPristineTTY() noexcept {
    return pristineSettings ? &*pristineSettings : nullptr;
}

bool svJavaUseDesktop() noexcept {
    return false;
}
void svWriterThreadPassThrough(bool) noexcept {}
void svWriterThreadAddCommandText(std::string_view) {}

bool svIOGetLineProtocol() noexcept {
    return false;
}
void svIOSetupLineProtocol() noexcept {}

void utPagerSuspend() noexcept {}
void utPagerResume() noexcept {}
