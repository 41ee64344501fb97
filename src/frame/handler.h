// What every handler uses: argument counts, text and number arguments, and simple results.
#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "korvex/ka.h"
#include "korvex/services.h"
#include "korvex/unicode.h"
#include "korvex/ut.h"

#include "frame/handlers.h"

inline constexpr int unlimited = std::numeric_limits<int>::max();

struct Counts {
    int maxOut = 0;
    int minIn = 0;
    int maxIn = 0;
};

/// Checks for too many outputs, then for too many inputs, then for too few.
inline void checkCounts(int nlhs, int nrhs, Counts counts) {
    if (nlhs > counts.maxOut) kaErrMsg(HostMessage::TooManyOutputs);
    if (nrhs > counts.maxIn) kaErrMsg(HostMessage::TooManyInputs);
    if (nrhs < counts.minIn) kaErrMsg(HostMessage::NotEnoughInputs);
}

using Arguments = std::span<const kaArray*>;

inline Arguments argumentsOf(int nrhs, const kaArray* prhs[]) {
    return {prhs, static_cast<std::size_t>(nrhs)};
}

/// The text of an argument, up to its first NUL. Raises `HostMessage::StringExpected`.
std::string stringArgument(const kaArray* argument);

/// Calls another handler for its first output, which is null when it gives none.
ArrayPtr callHandler(GatewayHandler handler, Arguments arguments);

/// `value` truncated toward zero; nothing when that does not fit, or for NaN.
template <std::integral T>
std::optional<T> truncatedTo(double value) {
    using Limits = std::numeric_limits<T>;
    // Both bounds are zero or powers of two, so a double holds them exactly.
    constexpr auto lowest = static_cast<double>(Limits::min());
    constexpr auto pastHighest = static_cast<double>(Limits::max() / 2 + 1) * 2;
    const double whole = std::trunc(value);
    if (whole >= lowest && whole < pastHighest) return static_cast<T>(whole);
    return std::nullopt;
}

/// The same, but raises `HostMessage::OutOfRange`.
template <std::integral T>
T checkedInteger(double value) {
    if (const auto integer = truncatedTo<T>(value)) return *integer;
    kaErrMsg(HostMessage::OutOfRange);
}

/// A 1-by-1 struct that takes over the values: `createStruct({{"line", kaCreateDoubleScalar(3)}})`.
kaArray* createStruct(std::initializer_list<std::pair<std::string_view, kaArray*>> fields);

enum class Orientation { Row, Column };

/// A cell vector of texts.
kaArray* createCellOfStrings(std::span<const std::string> texts, Orientation orientation);

/// Runs an action on every way out of a scope.
template <std::invocable Action>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ScopeExit(const ScopeExit&) = delete;
    ~ScopeExit() { action_(); }

private:
    Action action_;
};

/// The base of classes whose instances live on the host heap.
struct MemoryOperationOverloads {
    static void* operator new(std::size_t bytes) { return utOutOfMemoryCheck(utMalloc(bytes)); }
    static void operator delete(void* block) noexcept { utFree(block); }
};
