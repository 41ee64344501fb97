#include "bnterm/pseudo_terminal.h"

#include <fcntl.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "korvex/diagnostics.h"

#include "frame/handler.h"

namespace {

constexpr const char* masterDevice = "/dev/ptmx";

FileDescriptor openDevice(const std::string& name) {
    return adoptDescriptor(open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
}

std::optional<PseudoTerminal> openUnix98Terminal() {
    // grantpt may run a program of its own and wait for it.
    const utSignalHandler previous = utInstallHandler(SIGCHLD, SIG_DFL);
    const ScopeExit restore([&] { utInstallHandler(SIGCHLD, previous); });

    FileDescriptor master = openDevice(masterDevice);
    if (!master) return std::nullopt;
    if (grantpt(master.get()) != 0) raiseUnableToOpenTty(TtyStage::Grant);
    if (unlockpt(master.get()) != 0) raiseUnableToOpenTty(TtyStage::Unlock);
    const char* slaveName = ptsname(master.get());
    if (!slaveName) raiseUnableToOpenTty(TtyStage::SlaveName);
    return PseudoTerminal{.pty_mfd = std::move(master), .pty_sname = slaveName};
}

PseudoTerminal openOldStyleTerminal() {
    for (const char letter : {'p', 'q', 'r'}) {
        for (unsigned digit = 0; digit < 16; ++digit) {
            PseudoTerminal terminal{
                .pty_mfd = openDevice(utSprintf("/dev/pty%c%1x", letter, digit)),
                .pty_sname = utSprintf("/dev/tty%c%1x", letter, digit),
                .oldStyle = true};
            if (terminal.pty_mfd && terminal.openSlave()) return terminal;
        }
    }
    kaErrMsgIdAndTxt("KORVEX:bang:UnableToOpenMasterDevice",
                     "KORVEX was unable to open the pseudo-tty master device %s.\n"
                     "The unix() and ! commands will not work in this KORVEX session.  Other\n"
                     "commands which depend upon unix() and ! will also fail.  Please check\n"
                     "with your system administrator and confirm that this device exists with\n"
                     "the proper permissions",
                     masterDevice);
}

}  // namespace

PseudoTerminal PseudoTerminal::open() {
    std::optional<PseudoTerminal> terminal = openUnix98Terminal();
    if (!terminal) return openOldStyleTerminal();
    if (!terminal->openSlave()) raiseUnableToOpenTty(TtyStage::OpenSlave);
    return std::move(*terminal);
}

FileDescriptor PseudoTerminal::openSlave() const {
    return openDevice(pty_sname);
}

void PseudoTerminal::reportFailed(const char* call, unsigned line) const {
    const int error = std::exchange(errno, 0);
    ut_assertstr(
        ": Forced Assertion", "bnterm/bang", line,
        utSprintf("pty[%i]: %s [%i] %s", pty_mfd.get(), call, error, std::strerror(error)));
}

void raiseUnableToOpenTty(TtyStage stage) {
    const int error = errno;
    kaErrMsgIdAndTxt("KORVEX:bang:UnableToOpenTtyDevice",
                     "KORVEX was unable to open a pseudo-tty: %s [%i,%i]\n"
                     "The unix() and ! commands will not work in this KORVEX session.  Other\n"
                     "commands which depend upon unix() and ! will also fail.  Your system may\n"
                     "be running low on resources.  If the problem persists after a reboot,\n"
                     "check with your system administrator and confirm that your pty subsystem\n"
                     "is properly configured",
                     error != 0 ? std::strerror(error) : "Unknown error", error,
                     static_cast<int>(stage));
}

FileDescriptor adoptDescriptor(int descriptor) {
    FileDescriptor adopted(descriptor);
    if (!adopted || descriptor > STDERR_FILENO) return adopted;
    return FileDescriptor(fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
}
