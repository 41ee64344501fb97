// The command window: runs a text, a file, or whatever is typed at the prompt.
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/console.h"
#include "korvex/services.h"
#include "korvex/terminal.h"

#include "interpreter/session.h"
#include "syntax/tokenizer.h"
#include "ut/hooks.h"

namespace {

using korvex::interpreter::QuitRequest;
using korvex::interpreter::Session;
using korvex::ut::Channel;
using korvex::ut::console;
using Vantrel::KException::KExceptionEnvelope;

enum ExitStatus { success = 0, failure = 1, badUsage = 2, interrupted = 128 + SIGINT };

constexpr const char* usage = R"(Usage: korvex            read statements from standard input
       korvex -e CODE    run the statements in CODE
       korvex FILE.k     run a script, or call a function without arguments
       korvex --help | --version

KORVEX_PATH lists the folders that are searched for K-files, separated by colons.
)";

std::string stackText(const kaArray* stack) {
    constexpr std::size_t mostShown = 10;
    const std::size_t count = stack && kaIsStruct(stack) ? kaGetNumberOfElements(stack) : 0;
    std::string text;
    for (std::size_t i = 0; i < std::min(count, mostShown); ++i) {
        text += utSprintf("  in %s (%s, line %.0f)\n",
                          kaArrayToStdString(kaGetField(stack, i, "name")).c_str(),
                          kaArrayToStdString(kaGetField(stack, i, "file")).c_str(),
                          kaGetScalar(kaGetField(stack, i, "line")));
    }
    if (count > mostShown) text += utSprintf("  and %zu more\n", count - mostShown);
    return text;
}

void report(const KExceptionEnvelope& error) {
    std::string text = "Error: " + error.GetErrorMessage(false);
    if (!text.ends_with('\n')) text += '\n';
    if (!error.identifier().empty()) text += "  [" + error.identifier() + "]\n";
    console().write(Channel::Message, text + stackText(error.stack()));
}

/// Whether the terminal showed the Ctrl-C that interrupted, as ^C. Where the input is no terminal,
/// the key was typed at the one that shows the output.
bool echoedInterrupt() {
    for (const int terminal : {STDIN_FILENO, STDERR_FILENO, STDOUT_FILENO}) {
        termios modes{};
        if (tcgetattr(terminal, &modes) != 0) continue;
        return (modes.c_lflag & ECHO) && (modes.c_lflag & ECHOCTL) && (modes.c_lflag & ISIG);
    }
    return false;
}

ExitStatus reportInterrupt(const Vantrel::System::InterruptException& interrupt) {
    if (echoedInterrupt()) console().noteEchoed("^C");
    console().write(Channel::Message, std::string(interrupt.what()) + "\n");
    return interrupted;
}

/// Runs code and reports what stopped it, if anything did.
template <class Action>
ExitStatus reporting(Action action) {
    try {
        action();
        return success;
    } catch (const KExceptionEnvelope& error) {
        report(error);
        return failure;
    } catch (const Vantrel::System::InterruptException& interrupt) {
        return reportInterrupt(interrupt);
    }
}

enum class Reading { Complete, Cancelled, EndOfInput };

/// Keys left over from a shell command come first, shown as if typed now. The rest comes through
/// the C stream, which the builtins that read input share.
int nextKey() {
    if (ioGetTypeAheadCount() == 0) return std::getchar();
    const char key = ioGetTypeAheadChar();
    utPuts({&key, 1});
    ioFlush();
    return static_cast<unsigned char>(key);
}

Reading readLine(std::string& line) {
    // A Ctrl-C that came after the last statement had ended is for the reading.
    if (utInterruptState::SetInterruptPending(false)) return Reading::Cancelled;
    errno = 0;
    for (int c; (c = nextKey()) != EOF; line += static_cast<char>(c)) {
        if (c == '\n') return Reading::Complete;
    }
    const bool wasSignal = std::ferror(stdin) && errno == EINTR;
    std::clearerr(stdin);
    if (!wasSignal) return Reading::EndOfInput;
    return utInterruptState::SetInterruptPending(false) ? Reading::Cancelled : readLine(line);
}

/// Whatever follows, the statement cannot be read: a double quote, say, or a text left open.
bool isUnreadable(korvex::syntax::TokenKind kind) {
    using enum korvex::syntax::TokenKind;
    return kind == Invalid || kind == UnclosedText;
}

/// Reads lines until every block and bracket is closed, so that a block with a mistake in it is
/// refused as a whole. A line that no later line can mend is refused at once.
Reading readStatements(std::string& code) {
    const bool showsPrompt = isatty(STDIN_FILENO);
    korvex::syntax::Tokenizer tokenizer;
    int openBlocks = 0;
    do {
        if (showsPrompt) utPuts(code.empty() ? ">> " : ".. ");
        ioFlush();
        std::string line;
        const Reading reading = readLine(line);
        code.append(line).append("\n");
        if (reading != Reading::Complete) {
            if (showsPrompt) utPuts("\n");
            return reading;
        }
        if (showsPrompt) console().noteEchoed("\n");
        std::vector<korvex::syntax::Token> tokens;
        tokenizer.readLine(line, tokens);
        for (const auto& token : tokens) {
            if (isUnreadable(token.kind)) return Reading::Complete;
            openBlocks += blocksOpenedBy(token.kind);
        }
    } while (openBlocks > 0 || tokenizer.continuesStatement());
    return Reading::Complete;
}

/// Runs statements as they are read. An error or Ctrl-C ends only its statement; but where they
/// come from a file or a pipe, which no one watches, an error makes the program fail in the end,
/// and Ctrl-C ends it, as it ends a file that korvex runs.
void converse(Session& session, ExitStatus& status) {
    const bool isTyped = isatty(STDIN_FILENO);
    for (Reading reading = Reading::Complete; reading != Reading::EndOfInput;) {
        std::string code;
        reading = readStatements(code);
        ExitStatus ran = success;
        if (reading == Reading::Cancelled) {
            if (isTyped) continue;
            ran = reportInterrupt(Vantrel::System::InterruptException());
        } else {
            ran = reporting([&] { session.run(code); });
        }
        if (isTyped || ran == success) continue;
        status = ran;
        if (ran == interrupted) return;
    }
}

int run(const std::vector<std::string>& arguments) {
    utInstallHandler(SIGINT, [](int) { utInterruptState::SetInterruptPending(true); });
    Session session;
    ExitStatus status = success;
    try {
        if (arguments.size() == 2) return reporting([&] { session.run(arguments[1]); });
        if (arguments.size() == 1) return reporting([&] { session.runFile(arguments[0]); });
        converse(session, status);
        return status;
    } catch (const QuitRequest& request) {
        return request.status.value_or(status);
    }
}

/// What korvex refuses in its arguments, other than --help and --version alone.
std::optional<std::string> commandLineProblem(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return std::nullopt;
    const std::string& first = arguments[0];
    const bool takesCode = first == "-e";
    if (takesCode && arguments.size() == 1) return "-e needs the code to run";
    const bool isOption = takesCode || first == "--help" || first == "--version";
    if (first.starts_with('-') && !isOption) return "unknown option '" + first + "'";
    const std::size_t allowed = takesCode ? 2 : 1;
    if (arguments.size() > allowed) return "unexpected argument '" + arguments[allowed] + "'";
    return std::nullopt;
}

int dispatch(const std::vector<std::string>& arguments) {
    const std::string first = arguments.empty() ? "" : arguments[0];
    if (arguments.size() == 1 && first == "--help") {
        std::fputs(usage, stdout);
        return success;
    }
    if (arguments.size() == 1 && first == "--version") {
        std::printf("korvex %s\n", svKorvexVersion());
        return success;
    }
    if (const auto problem = commandLineProblem(arguments)) {
        std::fprintf(stderr, "korvex: %s\n%s", problem->c_str(), usage);
        return badUsage;
    }
    try {
        return run(arguments);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvex: %s\n", error.what());
        return failure;
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    const int status = dispatch({argv + 1, argv + argc});
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    std::fputs("korvex: the output could not be written.\n", stderr);
    return status == success ? failure : status;
}
