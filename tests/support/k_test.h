// The fixture of the tests: tables of K calls, run against the library as the host loaded it.
#pragma once

#include <filesystem>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "korvex/ka.h"

namespace korvex::test {

/// What a case should do. A plain text is a K expression for the value that it should give.
struct Expectation {
    enum class Kind { Value, Error, Warning, Printed, PrintedPart };

    Expectation(const char* expression) : text(expression) {}
    Expectation(std::string expression) : text(std::move(expression)) {}
    Expectation(Kind kind, std::string text, std::string detail = {})
        : kind(kind), text(std::move(text)), detail(std::move(detail)) {}

    Kind kind = Kind::Value;
    std::string text;
    std::string detail;
};

/// An error with this identifier, whose message holds `messagePart`.
Expectation raises(std::string identifier, std::string messagePart = {});
/// No error, and a last warning with this identifier; also a value, when `expression` is given.
Expectation warns(std::string identifier, std::string expression = {});
/// Exactly this text on the command window's output.
Expectation prints(std::string text);
/// Output that holds this text.
Expectation printsPart(std::string text);

/// K statements. Where a value is expected, the last of them is the expression that gives it:
/// `{"[a, b] = f(1); {a, b}", "{1, 'x'}"}`. Variables last from one case to the next.
struct Case {
    Case(std::string code, Expectation expected,
         std::source_location place = std::source_location::current())
        : code(std::move(code)), expected(std::move(expected)), place(place) {}

    std::string code;
    Expectation expected;
    std::source_location place;
};

/// K code with `$$` where one of two ways to the same outcome goes.
struct Code {
    Code(std::string text, std::source_location place = std::source_location::current())
        : text(std::move(text)), place(place) {}
    Code(const char* text, std::source_location place = std::source_location::current())
        : text(text), place(place) {}

    std::string text;
    std::source_location place;
};

/// What takes a short way through the system, and what gives the same outcome by the general one:
/// a handle to a builtin and an anonymous function that calls it, a short text and a long one.
struct TwoWays {
    std::string fast;
    std::string general;
};

/// Compares class, shape, complexity, sparsity, field order and values; NaN equals NaN, an unset
/// element equals [], handles are compared by their text and objects by identity.
testing::AssertionResult sameValue(const kaArray* actual, const kaArray* expected);

/// Each test starts in an empty temporary folder of its own, with no variables and the default
/// warning states and display format. What the command window prints is captured.
class KTest : public testing::Test {
protected:
    KTest();
    ~KTest() override;

    /// A case that expects a value also fails when it warns.
    void expectCases(const std::vector<Case>& cases);

    /// Runs each code twice, with `$$` replaced by the fast way and then by the general one, from
    /// the same variables. Both must give the same value, or raise the same error, and print the
    /// same text.
    void expectBothWays(const TwoWays& ways, const std::vector<Code>& codes);

    /// These let an error escape, which fails the test.
    void run(std::string_view code);
    ArrayPtr valueOf(std::string_view code);
    std::string textOf(std::string_view code);
    double numberOf(std::string_view code);
    std::string outputOf(std::string_view code);
    /// What the code prints to standard error, warnings included.
    std::string errorOutputOf(std::string_view code);

    /// The test's folder. Relative names below are taken from it; missing folders are created.
    const std::filesystem::path& folder() const;
    void writeFile(const std::filesystem::path& name, std::string_view bytes) const;
    std::string readFile(const std::filesystem::path& name) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// `text` as a K literal, for names that are only known at run time.
std::string literal(std::string_view text);

/// The folder that holds `korvex` and the running test program.
std::filesystem::path programFolder();

struct ProcessResult {
    int status;  ///< The exit status, or 128 plus the signal.
    std::string output;
    std::string errors;
};

/// Runs the `korvex` program in the current folder, with `input` on its standard input.
ProcessResult runKorvex(const std::vector<std::string>& arguments, std::string_view input = {});

}  // namespace korvex::test
