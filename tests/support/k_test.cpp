/*
 * Runs K code in one interpreter session shared by all tests and checks what comes of it.
 * `expectCases` sends each case through `State::check`, which clears the captured console, runs
 * the code and judges the value, error, warning or output; `expectBothWays` runs two variants of a
 * code and compares their outcomes. The session, warnings, path and display format outlive a test,
 * so the fixture's destructor has to put them back for the next one.
 */
#include "support/k_test.h"

#include <optional>

#include "korvex/console.h"
#include "korvex/kpath.h"

#include "interpreter/session.h"
#include "support/harness.h"

namespace korvex::test {
namespace {

using Kind = Expectation::Kind;
using Vantrel::System::IException;

/// The library is loaded for the first test that needs it, and unloaded after the last.
class SessionEnvironment final : public testing::Environment {
public:
    // The first call creates the session and later calls return the same one, so a run whose tests
    // never ask for it creates none.
    interpreter::Session& session() { return session_ ? *session_ : session_.emplace(); }
    void TearDown() override { session_.reset(); }

private:
    std::optional<interpreter::Session> session_;
};

// Registration happens during static initialisation, before the tests run. GoogleTest owns the
// released object and deletes it; the cast recovers the type that `AddGlobalTestEnvironment`
// returns as its base.
auto& environment = static_cast<SessionEnvironment&>(
    *testing::AddGlobalTestEnvironment(std::make_unique<SessionEnvironment>().release()));

// An empty `part` is found in any text, so `raises` without a message part accepts every message.
bool holds(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

testing::AssertionResult failure() {
    return testing::AssertionFailure();
}

}  // namespace

Expectation raises(std::string identifier, std::string messagePart) {
    return {Kind::Error, std::move(identifier), std::move(messagePart)};
}

// The identifier goes into `text` and the expression into `detail`, unlike a value case, which
// keeps its expression in `text`. `meets` picks between them by kind.
Expectation warns(std::string identifier, std::string expression) {
    return {Kind::Warning, std::move(identifier), std::move(expression)};
}

Expectation prints(std::string text) {
    return {Kind::Printed, std::move(text)};
}

Expectation printsPart(std::string text) {
    return {Kind::PrintedPart, std::move(text)};
}

// Quotes are doubled, and a line break closes the quoted piece, adds its character code and opens
// a new one. A text of `a`, newline, `b` becomes `['a' tochar(10) 'b']`, and `it's` becomes
// `['it''s']`.
std::string literal(std::string_view text) {
    std::string quoted = "['";
    for (const char c : text) {
        if (c == '\n' || c == '\r') {
            quoted += "' tochar(" + std::to_string(c) + ") '";
        } else {
            quoted.append(c == '\'' ? 2 : 1, c);
        }
    }
    return quoted + "']";
}

// Members are built in this order and destroyed in reverse: the session exists before the folder
// is entered, and the console is unhooked before the folder is removed. The session is only a
// reference, so it survives the test.
struct KTest::State {
    interpreter::Session& session = environment.session();
    TemporaryFolder folder;
    CapturedConsole console;

    testing::AssertionResult gives(const std::string& code, const std::string& expression) {
        // The code runs in a statement of its own, which fixes the order: the expected expression
        // is evaluated second and can use variables that the code set.
        const ArrayPtr actual = session.evaluate(code);
        return sameValue(actual, session.evaluate(expression));
    }

    testing::AssertionResult runs(const std::string& code) {
        session.run(code);
        return testing::AssertionSuccess();
    }

    /// Errors pass through.
    testing::AssertionResult meets(const std::string& code, const Expectation& expected) {
        // A warning case is compared with a value only if it brought an expression; otherwise the
        // code is run as statements, which need not yield anything.
        const bool wantsValue = expected.kind == Kind::Value ||
                                (expected.kind == Kind::Warning && !expected.detail.empty());
        const auto result =
            !wantsValue
                ? runs(code)
                : gives(code, expected.kind == Kind::Value ? expected.text : expected.detail);
        if (!result) return result;

        const IdentifiedMessage& warning = utGetLastWarningMsg();
        switch (expected.kind) {
            case Kind::Value:
                // A warning is recognised by its prefix at the start of the captured error text;
                // other text there doesn't fail the case.
                if (!console.errors.starts_with("Warning: ")) return result;
                return failure() << "printed " << console.errors;
            case Kind::Warning:
                if (warning.identifier == expected.text) return result;
                return failure() << "the last warning is '" << warning.identifier << "'";
            case Kind::Printed:
            case Kind::PrintedPart:
                if (expected.kind == Kind::Printed ? console.output == expected.text
                                                   : holds(console.output, expected.text)) {
                    return result;
                }
                return failure() << "\n printed " << testing::PrintToString(console.output)
                                 << "\n     not " << testing::PrintToString(expected.text);
            // Getting here means that the code finished normally. An expected error leaves by
            // exception and is judged in `check`.
            case Kind::Error: break;
        }
        return failure() << "raised no error";
    }

    /// What running the code led to, as text for a message, and its value if any.
    struct Outcome {
        ArrayPtr value;
        std::string error;
        std::string printed;
    };

    Outcome outcomeOf(const std::string& code) {
        // Clearing first limits `printed` to this code's output. It is read after the catch, so
        // text printed before an error counts too.
        console.clear();
        Outcome outcome;
        try {
            outcome.value = session.evaluate(code);
        } catch (const IException& error) {
            outcome.error = error.identifier() + ": " + error.message();
        }
        outcome.printed = console.output;
        return outcome;
    }

    // Errors are compared first, then output, then values, so the report names the earliest
    // difference. The general code runs second, in the same session, and sees any variables the
    // fast one changed.
    testing::AssertionResult agree(const std::string& fast, const std::string& general) {
        const Outcome first = outcomeOf(fast);
        const Outcome second = outcomeOf(general);
        if (first.error != second.error) {
            const auto told = [](const std::string& error) {
                return error.empty() ? "no error" : testing::PrintToString(error);
            };
            return failure() << "\n the fast way raised    " << told(first.error)
                             << "\n the general way raised " << told(second.error);
        }
        if (first.printed != second.printed) {
            return failure() << "\n the fast way printed    "
                             << testing::PrintToString(first.printed)
                             << "\n the general way printed "
                             << testing::PrintToString(second.printed);
        }
        // Both raised the same error, so neither has a value to compare.
        if (!first.error.empty()) return testing::AssertionSuccess();
        return sameValue(first.value, second.value);
    }

    testing::AssertionResult check(const std::string& code, const Expectation& expected) {
        console.clear();
        // Without this, a warning left over from an earlier case could satisfy the present one.
        if (expected.kind == Kind::Warning) utSetLastWarningMsg("", "");
        try {
            return meets(code, expected);
        } catch (const IException& error) {
            // The identifier must match exactly, the message only in part. Errors from evaluating
            // the expected expression arrive here as well, since `meets` evaluates both.
            if (expected.kind == Kind::Error && error.identifier() == expected.text &&
                holds(error.message(), expected.detail)) {
                return testing::AssertionSuccess();
            }
            return failure() << "raised " << error.identifier() << ": " << error.message();
        }
    }
};

KTest::KTest() : state_(std::make_unique<State>()) {}

// State shared between tests is restored here. Files are closed in the body, before `state_` is
// destroyed and its folder removed. An error is reported as a test failure, because an exception
// leaving a destructor would end the program.
KTest::~KTest() {
    try {
        state_->session.reset();
        state_->session.run("fclose('all');");
    } catch (const IException& error) {
        ADD_FAILURE() << error.message();
    }
    // Standing outside the try block, this reset also happens when `fclose` raised an error.
    state_->session.reset();
    // The loop walks a copy, as `kpRemoveDir` changes the path while it runs.
    for (const std::string& folder : std::vector(kpGetPathDirs())) kpRemoveDir(folder);
    ut::resetWarnings();
    kaSetLastErrIdAndMsgAndStack("", "", nullptr);
    SetPrtfmt(DisplayCode::Short);
    GetNewline() = "\n";
}

void KTest::expectCases(const std::vector<Case>& cases) {
    for (const Case& each : cases) {
        if (const auto result = state_->check(each.code, each.expected); !result) {
            // The failure is placed at the line where the case was written, not here, and the loop
            // goes on with the remaining cases.
            ADD_FAILURE_AT(each.place.file_name(), static_cast<int>(each.place.line()))
                << each.code << ": " << result.message();
        }
    }
}

void KTest::expectBothWays(const TwoWays& ways, const std::vector<Code>& codes) {
    const auto with = [](std::string code, std::string_view way) {
        // The search resumes behind the inserted text, so a `$$` inside `way` isn't replaced
        // again. With `f` as the way, `$$(1) + $$(2)` becomes `f(1) + f(2)`.
        for (std::size_t at = 0; (at = code.find("$$", at)) != std::string::npos;
             at += way.size()) {
            code.replace(at, 2, way);
        }
        return code;
    };
    for (const Code& code : codes) {
        const std::string fast = with(code.text, ways.fast);
        if (const auto result = state_->agree(fast, with(code.text, ways.general)); !result) {
            ADD_FAILURE_AT(code.place.file_name(), static_cast<int>(code.place.line()))
                << fast << ": " << result.message();
        }
    }
}

void KTest::run(std::string_view code) {
    state_->session.run(code);
}

ArrayPtr KTest::valueOf(std::string_view code) {
    return state_->session.evaluate(code);
}

std::string KTest::textOf(std::string_view code) {
    return kaArrayToStdString(valueOf(code));
}

double KTest::numberOf(std::string_view code) {
    return kaGetScalar(valueOf(code));
}

std::string KTest::outputOf(std::string_view code) {
    // Drops what earlier calls printed, so the result holds this code's output alone.
    state_->console.clear();
    run(code);
    return state_->console.output;
}

std::string KTest::errorOutputOf(std::string_view code) {
    state_->console.clear();
    run(code);
    return state_->console.errors;
}

const std::filesystem::path& KTest::folder() const {
    return state_->folder.path();
}

void KTest::writeFile(const std::filesystem::path& name, std::string_view bytes) const {
    // An absolute `name` replaces the test's folder when the paths are joined. The refresh comes
    // last, so that it takes place with the new file already written.
    std::filesystem::create_directories((folder() / name).parent_path());
    writeBytes(folder() / name, bytes);
    kpRefreshAllDirectories();
}

std::string KTest::readFile(const std::filesystem::path& name) const {
    return readBytes(folder() / name);
}

}  // namespace korvex::test
