// The session: the library of builtins loaded, and code run as the command window runs it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "korvex/ka.h"

namespace korvex::dispatcher {
class Library;
}

namespace korvex::interpreter {

/// What `quit` throws. It is no error: neither `try` nor an error handler catches it.
struct QuitRequest {
    std::optional<int> status;  ///< None when `quit` names none.
};

/// The running environment, with the library of builtins loaded. There is one at a time.
/// Errors leave as `KExceptionEnvelope`, Ctrl-C as `InterruptException`.
class Session {
public:
    /// Loads the library that lies beside the host's own.
    Session();
    Session(const Session&) = delete;
    ~Session();

    /// Runs statements as the command line does.
    void run(std::string_view code);
    /// Runs a script, or calls a function file without arguments.
    void runFile(const std::string& path);
    /// Runs statements. The last is an expression, whose value is returned.
    ArrayPtr evaluate(std::string_view code);

    /// Forgets all variables, global and persistent ones too, and all files that were read.
    void reset();

private:
    std::unique_ptr<dispatcher::Library> library_;
};

}  // namespace korvex::interpreter
