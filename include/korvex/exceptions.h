// The host's exception family. Every error of a builtin leaves as one of these and passes through
// the handler, so whatever a handler holds must sit in a scope object.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

namespace Vantrel::System {

/// The base of everything that the host throws.
class IException : public std::exception {
public:
    IException(std::string identifier, std::string message)
        : identifier_(std::move(identifier)), message_(std::move(message)) {}

    /// Such as "KORVEX:fopen:IncorrectFileMode"; may be empty.
    const std::string& identifier() const noexcept { return identifier_; }
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override;

private:
    std::string identifier_;
    std::string message_;
};

/// An error that K code can catch with `try`.
class IUserException : public IException {
public:
    using IException::IException;

    /// The function that the error is reported as coming from; empty when it names none.
    virtual std::string functionName() const;
};

/// An identifier and a message, and nothing more.
class SimpleException : public IUserException {
public:
    using IUserException::IUserException;
};

/// A broken promise between the host and the library, rather than a user's mistake.
class InternalException : public IUserException {
public:
    explicit InternalException(std::string message)
        : IUserException("KORVEX:internalError", std::move(message)) {}
};

/// Ctrl-C. It ends the running statement: neither `try` nor an error handler catches it.
class InterruptException : public IException {
public:
    InterruptException() : IException("KORVEX:interrupted", "Operation terminated by user.") {}
};

/// Notes the process state that failed code may leave behind, so that whoever catches the error
/// and goes on can put it back. Cheap enough to open once per element of a loop.
class MacroCleanup {
public:
    MacroCleanup() noexcept;

    /// Reinstates the signal handlers that `utInstallHandler` replaced since construction.
    void RestoreSignals() const noexcept;
    /// Ends the redirections of the command window that began since construction.
    void RestoreWM() const noexcept;

private:
    std::size_t handlerChanges_;
    int redirections_;
};

/// Runs `action`; when it throws an `Error`, returns what `recover(error)` returns instead. With
/// `Error` void, everything that `action` throws is trapped, and `recover` takes no argument.
///
/// An error leaves behind what the failed code changed on the way: a signal handler installed with
/// `utInstallHandler`, the command window still sent to standard error. The statement's own end
/// puts both back, but code that catches the error and goes on would run in that state, with Ctrl-C
/// perhaps ignored and its output on the wrong stream. So every catch that resumes comes here,
/// which restores both before `recover` runs. `recover` runs inside the catch, so it may rethrow.
template <class Error = IUserException, class Action, class Recover>
std::invoke_result_t<Action> trapError(Action&& action, Recover&& recover) {
    const MacroCleanup cleanup;
    const auto restore = [&] {
        cleanup.RestoreSignals();
        cleanup.RestoreWM();
    };
    if constexpr (std::is_void_v<Error>) {
        try {
            return std::forward<Action>(action)();
        } catch (...) {
            restore();
            return std::forward<Recover>(recover)();
        }
    } else {
        try {
            return std::forward<Action>(action)();
        } catch (const Error& error) {
            restore();
            return std::forward<Recover>(recover)(error);
        }
    }
}

}  // namespace Vantrel::System

namespace Vantrel::Dispatcher {

/// An error that is reported as coming from a named function.
class NamedFuncException : public System::IUserException {
public:
    NamedFuncException(std::string identifier, std::string message, std::string functionName)
        : IUserException(std::move(identifier), std::move(message)),
          functionName_(std::move(functionName)) {}

    std::string functionName() const override { return functionName_; }

private:
    std::string functionName_;
};

}  // namespace Vantrel::Dispatcher
