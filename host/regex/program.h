// Compiled patterns and their execution: all that the engine asks of PCRE2.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "korvex/regex.h"

#include "regex/dialect.h"

namespace korvex::regex {

template <auto release>
struct Releaser {
    void operator()(auto* object) const noexcept { release(object); }
};

template <class T, auto release>
using Owned = std::unique_ptr<T, Releaser<release>>;

/// A translated pattern, compiled. Those without dynamic forms are shared through a cache.
class Program {
public:
    /// `source` is the pattern as the user wrote it, for the error message.
    static std::shared_ptr<Program> obtain(const Translation& translation, RE_Flags flags,
                                           std::u16string_view source);

    Program(const Translation& translation, std::uint32_t options, std::u16string_view source);

    std::size_t tokenCount() const noexcept { return tokenCount_; }
    /// In the order of their first tokens.
    std::vector<RE_Token_Name> tokenNames() const;

private:
    friend class Matcher;

    std::uint32_t info(std::uint32_t what) const noexcept;
    /// Compiles to machine code once the pattern has seen enough text to repay it.
    void noteSearch(std::size_t length) noexcept;

    std::u16string pattern_;
    std::uint32_t options_;
    Owned<pcre2_code, pcre2_code_free> code_;
    std::size_t tokenCount_ = 0;
    std::size_t searched_ = 0;
    bool awaitsJit_;
    bool isJitCompiled_ = false;
    bool resumable_ = false;  // Whether a search may be cut into several, by starting places.
};

/// Where a match stands when it comes to a callout.
struct CalloutPlace {
    std::u16string_view label;
    std::size_t position;
    RE_Token whole;
    RE_Token_Stack tokens;
};

enum class CalloutResult { Continue = 0, Backtrack = 1, Stop = PCRE2_ERROR_NOMATCH };

using CalloutHandler = std::function<CalloutResult(const CalloutPlace&)>;
using MatchSink = std::function<bool(const RE_Token&)>;

/// Runs programs, one at a time, with working memory from the host heap.
class Matcher {
public:
    struct Request {
        Program& program;
        std::u16string_view source;  ///< The pattern as the user wrote it, for error messages.
        std::u16string_view text;
        std::size_t start;
    };

    /// The first match at or after the start that is not empty; its tokens go to `tokens`, unless
    /// that is null. Nothing also when the search was interrupted. The handler may be empty, and
    /// may throw.
    std::optional<RE_Token> search(const Request& request, const CalloutHandler& handler,
                                   std::vector<RE_Token>* tokens);
    /// Hands each match from the start on to `found`, until it returns false, without tokens or
    /// callouts; it stops as a loop of `search` would.
    void searchEach(Request request, const MatchSink& found);
    /// The end of the match, empty or not, that begins just at the start.
    std::optional<std::size_t> matchHere(const Request& request);

private:
    void prepare(const Request& request);
    /// The next match of a search that has been prepared. The handler may be null.
    std::optional<RE_Token> next(const Request& request, const CalloutHandler* handler);
    /// Counts steps against the search; raises the match limit when too few are left.
    void spend(const Request& request, std::uint64_t steps);
    /// Raises the match limit when the search has run out of time.
    void checkTime(const Request& request, std::chrono::steady_clock::time_point now) const;
    /// Gives PCRE2's status. Each starting place may take that many steps.
    int run(const Request& request, std::size_t start, std::uint32_t options, std::uint64_t steps);
    /// Where the machine code ran out of stack.
    int runOnLargerStack(const Request& request, std::size_t start, std::uint32_t options);
    bool runWhole(const Request& request, std::uint32_t options);
    bool runInWindows(const Request& request);
    bool runPlaceByPlace(const Request& request, std::size_t start, std::size_t count);
    bool runWithCallouts(const Request& request, const CalloutHandler& handler);
    /// These tell PCRE2 only of a change, since the next search mostly keeps what the last had.
    void limitSteps(std::uint64_t steps);
    void limitOffset(std::size_t lastPlace);

    Owned<pcre2_match_data, pcre2_match_data_free> data_;
    Owned<pcre2_match_context, pcre2_match_context_free> context_;
    Owned<pcre2_jit_stack, pcre2_jit_stack_free> largeStack_;
    std::span<const std::size_t> offsets_;  // In `data_`: the match, then each token.
    // The text of the latest search, where it began, and the steps and time that its text has left.
    std::u16string_view searched_;
    std::size_t lastStart_ = 0;
    std::uint64_t stepsLeft_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    // The window of starting places that a search of that text tries: the next match is looked for
    // up to its end, and the one after in it too.
    std::size_t windowEnd_ = 0;
    std::size_t windowLength_ = 0;
    std::chrono::steady_clock::time_point windowOpened_;
    // What PCRE2 has been told.
    std::uint32_t stepLimit_ = 0;
    std::size_t offsetLimit_ = PCRE2_UNSET;
};

}  // namespace korvex::regex
