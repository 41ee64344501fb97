// Interrupts, signal handlers, and the scope that puts those back after an error.
#include <algorithm>
#include <csignal>

#include <boost/container/static_vector.hpp>

#include "korvex/ut.h"

#include "ut/hooks.h"

namespace {

bool interruptsEnabled = true;

struct HandlerChange {
    int signal;
    utSignalHandler previous;

    bool operator==(const HandlerChange&) const = default;
};

/// The changes that have not been undone, oldest first.
boost::container::static_vector<HandlerChange, NSIG> handlerChanges;

utSignalHandler exchangeHandler(int signal, utSignalHandler handler) {
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = handler;
    sigaction(signal, &action, &previous);
    return previous.sa_handler;
}

}  // namespace

std::atomic<bool> utInterruptState::flags_pending = false;

bool utInterruptState::SetInterruptPending(bool pending) noexcept {
    return flags_pending.exchange(pending);
}

void utInterruptState::ThrowUserInterruptIfEnabled() {
    if (interruptsEnabled && SetInterruptPending(false)) {
        throw Vantrel::System::InterruptException();
    }
}

bool utIsInterruptEnabled() noexcept {
    return interruptsEnabled;
}

utInterruptMode::utInterruptMode(Mode mode) noexcept
    : wasEnabled_(std::exchange(interruptsEnabled, mode == Enabled)) {}

utInterruptMode::~utInterruptMode() {
    interruptsEnabled = wasEnabled_;
}

utSignalHandler utInstallHandler(int signal, utSignalHandler handler) noexcept {
    const utSignalHandler previous = exchangeHandler(signal, handler);
    const auto undone = std::ranges::find(handlerChanges, HandlerChange{signal, handler});
    if (undone != handlerChanges.end()) {
        handlerChanges.erase(undone);
    } else if (previous != handler && handlerChanges.size() < handlerChanges.capacity()) {
        handlerChanges.push_back({signal, previous});
    }
    return previous;
}

namespace Vantrel::System {

MacroCleanup::MacroCleanup() noexcept
    : handlerChanges_(handlerChanges.size()), redirections_(korvex::ut::redirections()) {}

void MacroCleanup::RestoreSignals() const noexcept {
    for (; handlerChanges.size() > handlerChanges_; handlerChanges.pop_back()) {
        exchangeHandler(handlerChanges.back().signal, handlerChanges.back().previous);
    }
}

void MacroCleanup::RestoreWM() const noexcept {
    korvex::ut::redirections() = redirections_;
}

}  // namespace Vantrel::System
