/*
 * Checks number parsing, wildcard matching, line wrapping, message identifiers and error trapping
 * with direct calls from C++. The first three of these compare results with literal cases. The
 * trapping test instead changes the process-wide handler of SIGUSR1, so its steps depend on their
 * order and it must leave the default behind.
 */
#include <cmath>
#include <csignal>

#include <gtest/gtest.h>

#include "korvex/ut.h"

#include "ut/hooks.h"

namespace {

// The length counts the characters used: "+1.5e3x" stops before the x at 6, "0x10" takes just its
// 0, and "+-1" takes nothing. Overflow gives HUGE_VAL but still uses the whole number.
TEST(Utilities, ParsesNumbers) {
    const struct {
        const char* text;
        double value;
        std::size_t length;
    } cases[] = {
        {"+1.5e3x", 1500, 6},   {"-.5e", -0.5, 3},
        {"-inf", -HUGE_VAL, 4}, {"1e999", HUGE_VAL, 5},
        {"0.001e-999", 0, 10},  {"1e99999999999999999999", HUGE_VAL, 22},
        {"5e-324", 5e-324, 6},  {"+-1", 0, 0},
        {"0x10", 0, 1},         {"", 0, 0},
    };
    for (const auto& [text, value, length] : cases) {
        EXPECT_EQ(ut_strtod(text).value, value) << text;
        EXPECT_EQ(ut_strtod(text).length, length) << text;
    }
    // A NaN equals nothing, itself included, so the length alone is compared.
    EXPECT_EQ(ut_strtod("NaN(1)").length, 3u);
}

TEST(Utilities, MatchesWildcards) {
    EXPECT_TRUE(utPatternMatch("a*b*b", "abb"));
    EXPECT_TRUE(utPatternMatch("*", ""));
    EXPECT_FALSE(utPatternMatch("ab*ba", "aba"));
    EXPECT_FALSE(utPatternMatch("a?[c]", "abc"));
}

// Lines break at the last blank before the width, which counts characters, not bytes.
TEST(Utilities, WrapsLinesByCharacters) {
    const struct {
        std::string text;
        std::size_t columns;
        std::string wrapped;
    } cases[] = {
        {"ab cd ef", 5, "ab cd\nef"},         {"ab cd ef", 4, "ab\ncd\nef"},
        {"abcdefg hi", 3, "abcdefg\nhi"},     {" abcdef", 3, " abcdef"},
        {"ab\ncd ef gh", 5, "ab\ncd ef\ngh"}, {"äö üä x", 5, "äö üä\nx"},
        {"Łódź Bergen", 11, "Łódź Bergen"},
    };
    for (const auto& [text, columns, wrapped] : cases) {
        std::string lines = text;
        korvex::ut::wrapLines(lines, columns);
        EXPECT_EQ(lines, wrapped) << text << " in " << columns;
    }
}

TEST(Utilities, KnowsMessageIdentifiers) {
    for (const char* good : {"a:b", "KORVEX:x_1:y"}) EXPECT_TRUE(utIsValidMessageIdentifier(good));
    for (const char* bad : {"", "a", "a:", ":a", "a::b", "a:1", "a: b", "a:b%d"}) {
        EXPECT_FALSE(utIsValidMessageIdentifier(bad)) << bad;
    }
}

TEST(Utilities, TrappedErrorPutsSignalHandlersBack) {
    using Vantrel::System::SimpleException;
    const auto failAfterIgnoring = [] {
        utInstallHandler(SIGUSR1, SIG_IGN);
        throw SimpleException("a:b", "failed");
        // Never reached, but it makes the lambda return int, as the handlers do.
        return 1;
    };
    EXPECT_EQ(Vantrel::System::trapError(failAfterIgnoring, [](const auto&) { return 2; }), 2);
    // The call returns the handler it replaces, so SIG_DFL here means the SIG_IGN set before the
    // throw is gone.
    EXPECT_EQ(utInstallHandler(SIGUSR1, SIG_DFL), SIG_DFL);
    EXPECT_EQ(Vantrel::System::trapError<void>(failAfterIgnoring, [] { return 3; }), 3);
    EXPECT_EQ(utInstallHandler(SIGUSR1, SIG_DFL), SIG_DFL);

    // Another kind of error is not trapped.
    EXPECT_THROW(Vantrel::System::trapError<Vantrel::System::InternalException>(
                     failAfterIgnoring, [](const auto&) { return 2; }),
                 SimpleException);
    // The error went through untrapped, so the test restores the default itself.
    utInstallHandler(SIGUSR1, SIG_DFL);
}

}  // namespace
