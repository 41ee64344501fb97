#include "regex/program.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <utility>

#include "korvex/ka.h"

#include "regex/errors.h"

namespace korvex::regex {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t cachedPrograms = 32;
constexpr std::size_t longestCachedPattern = 2048;

/// The steps that the search of one text may take grow with the text, so only a search whose work
/// grows faster than its text runs out of them. A starting place may take a few steps unnoticed;
/// the steps of a place that needs more are counted, and PCRE2 counts them for each place anew.
constexpr std::uint64_t baseSteps = 10'000'000;
constexpr std::uint64_t stepsPerUnit = 1'000;
constexpr std::uint64_t uncountedSteps = 1'000;
/// PCRE2 does not count every step: a repeat that gives back one character at a time costs it one.
/// So the search of a text also has a time that grows with it.
constexpr std::chrono::milliseconds baseTime{1'000};
constexpr std::chrono::nanoseconds timePerUnit{1'000};
constexpr std::uint32_t heapLimitInKiB = 1 << 20;
constexpr std::size_t largeStackBytes = std::size_t{256} << 20;

constexpr std::size_t firstWindowLength = 1024;
constexpr std::chrono::milliseconds quickWindow{200};

PCRE2_SPTR unitsOf(std::u16string_view text) {
    return reinterpret_cast<PCRE2_SPTR>(text.data());
}

const char16_t* asText(PCRE2_SPTR units) {
    return reinterpret_cast<const char16_t*>(units);
}

std::string errorText(int code) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, std::size(buffer));
    return std::string(buffer, buffer + std::max(length, 0));
}

template <class T>
T* allocated(T* object) {
    return static_cast<T*>(utOutOfMemoryCheck(object));
}

std::uint32_t compileOptions(RE_Flags flags, bool dynamic) {
    std::uint32_t options = PCRE2_UCP | PCRE2_NEVER_UTF | PCRE2_USE_OFFSET_LIMIT;
    if (flags.ignoreCase) options |= PCRE2_CASELESS;
    if (flags.dotAll) options |= PCRE2_DOTALL;
    if (flags.lineAnchors) options |= PCRE2_MULTILINE;
    if (flags.freeSpacing) options |= PCRE2_EXTENDED;
    // These shortcuts would pass over callouts.
    if (dynamic) {
        options |= PCRE2_NO_START_OPTIMIZE | PCRE2_NO_AUTO_POSSESS | PCRE2_NO_DOTSTAR_ANCHOR;
    }
    return options;
}

std::uint32_t asStepLimit(std::uint64_t steps) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(steps, std::numeric_limits<std::uint32_t>::max()));
}

/// Whether `status` is a match. Raises an error when PCRE2 gave up on the pattern `source`.
inline bool isMatch(int status, std::u16string_view source) {
    if (status >= 0) return true;
    if (status == PCRE2_ERROR_NOMATCH) return false;
    if (status == PCRE2_ERROR_NOMEMORY) kaErrMsg(HostMessage::OutOfMemory);
    raiseMatchLimit(source, errorText(status));
}

/// Raises a pending interrupt; true when one is pending but held back.
bool pollInterrupt() {
    utLongjmpIfInterruptPending();
    return utIsInterruptPending();
}

/// Reads PCRE2's pairs of offsets, of which the first belongs to the whole match.
void readTokens(std::span<const std::size_t> offsets, std::size_t matchStart,
                std::span<RE_Token> tokens) {
    std::size_t pair = 2;
    for (RE_Token& token : tokens) {
        const bool isSet = pair < offsets.size() && offsets[pair] != PCRE2_UNSET &&
                           offsets[pair] <= offsets[pair + 1];
        token = isSet ? RE_Token{offsets[pair], offsets[pair + 1] - offsets[pair], true}
                      : RE_Token{matchStart};
        pair += 2;
    }
}

/// Carries a handler into PCRE2, and its exception out again.
struct CalloutBridge {
    const CalloutHandler& handler;
    std::vector<RE_Token> tokens;
    std::exception_ptr error;

    static int call(pcre2_callout_block* block, void* self) noexcept {
        auto& bridge = *static_cast<CalloutBridge*>(self);
        const std::size_t position = block->current_position;
        // A lookbehind stands before the start of its match.
        const std::size_t start = std::min(block->start_match, position);
        readTokens({block->offset_vector, 2 * std::size_t{block->capture_top}}, start,
                   bridge.tokens);
        try {
            return static_cast<int>(bridge.handler({
                .label = {asText(block->callout_string), block->callout_string_length},
                .position = position,
                .whole = {start, position - start, true},
                .tokens = bridge.tokens,
            }));
        } catch (...) {
            bridge.error = std::current_exception();
            return static_cast<int>(CalloutResult::Stop);
        }
    }
};

}  // namespace

// ---- Program ------------------------------------------------------------------------------------

std::shared_ptr<Program> Program::obtain(const Translation& translation, RE_Flags flags,
                                         std::u16string_view source) {
    static std::vector<std::shared_ptr<Program>> cache;  // The latest first.

    const bool dynamic = !translation.forms.empty();
    const std::uint32_t options = compileOptions(flags, dynamic);
    if (dynamic || translation.pattern.size() > longestCachedPattern) {
        return std::make_shared<Program>(translation, options, source);
    }
    auto entry = std::ranges::find_if(cache, [&](const auto& program) {
        return program->options_ == options && program->pattern_ == translation.pattern;
    });
    if (entry == cache.end()) {
        auto program = std::make_shared<Program>(translation, options, source);
        if (cache.size() == cachedPrograms) cache.pop_back();
        entry = cache.insert(cache.end(), std::move(program));
    }
    std::rotate(cache.begin(), entry, entry + 1);
    return cache.front();
}

// A dynamic pattern is never compiled to machine code: its time goes into evaluation, and a retry
// after a stack overflow would run its statements twice.
Program::Program(const Translation& translation, std::uint32_t options, std::u16string_view source)
    : pattern_(translation.pattern), options_(options), awaitsJit_(translation.forms.empty()) {
    int error = 0;
    std::size_t position = 0;
    code_.reset(
        pcre2_compile(unitsOf(pattern_), pattern_.size(), options, &error, &position, nullptr));
    if (error == PCRE2_ERROR_HEAP_FAILED) kaErrMsg(HostMessage::OutOfMemory);
    if (!code_) raiseBadPattern(source, translation.sourcePosition(position), errorText(error));
    tokenCount_ = info(PCRE2_INFO_CAPTURECOUNT);
    // Anchors, \G and verbs such as (*COMMIT) depend on where a search began.
    resumable_ = (info(PCRE2_INFO_ALLOPTIONS) & PCRE2_ANCHORED) == 0 &&
                 pattern_.find(u"\\G") == pattern_.npos && pattern_.find(u"(*") == pattern_.npos;
}

std::vector<RE_Token_Name> Program::tokenNames() const {
    // The table is sorted by name. An entry is the number of a group, then its name.
    PCRE2_SPTR entry = nullptr;
    pcre2_pattern_info(code_.get(), PCRE2_INFO_NAMETABLE, &entry);
    std::vector<RE_Token_Name> names;
    for (std::uint32_t count = info(PCRE2_INFO_NAMECOUNT); count > 0; --count) {
        const std::u16string_view name = asText(entry + 1);
        if (names.empty() || names.back().name != name) names.push_back({std::u16string(name)});
        names.back().indexes.push_back(entry[0] - 1);
        entry += info(PCRE2_INFO_NAMEENTRYSIZE);
    }
    std::ranges::sort(names, {}, &RE_Token_Name::indexes);
    return names;
}

std::uint32_t Program::info(std::uint32_t what) const noexcept {
    std::uint32_t value = 0;
    pcre2_pattern_info(code_.get(), what, &value);
    return value;
}

void Program::noteSearch(std::size_t length) noexcept {
    if (!awaitsJit_) return;
    searched_ += length;
    if (std::cmp_less(searched_, RE_Tree::inlineThreshold)) return;
    awaitsJit_ = false;
    // Where the system refuses executable memory, the interpreter goes on serving. A pattern that
    // starts with (*NO_JIT) compiles to no machine code, which the direct entry would refuse.
    std::size_t machineCode = 0;
    isJitCompiled_ = pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE) == 0 &&
                     pcre2_pattern_info(code_.get(), PCRE2_INFO_JITSIZE, &machineCode) == 0 &&
                     machineCode > 0;
}

// ---- Matcher ------------------------------------------------------------------------------------

std::optional<RE_Token> Matcher::search(const Request& request, const CalloutHandler& handler,
                                        std::vector<RE_Token>* tokens) {
    prepare(request);
    request.program.noteSearch(request.text.size() - request.start);
    const auto whole = next(request, handler ? &handler : nullptr);
    if (whole && tokens) {
        tokens->resize(request.program.tokenCount());
        readTokens(offsets_, whole->offset, *tokens);
    }
    return whole;
}

void Matcher::searchEach(Request request, const MatchSink& found) {
    prepare(request);
    request.program.noteSearch(request.text.size() - request.start);
    while (const auto whole = next(request, nullptr)) {
        request.start = whole->end();
        if (!found(*whole) || request.start >= request.text.size()) break;
    }
    searched_ = {};  // The next search is a new one.
}

inline std::optional<RE_Token> Matcher::next(const Request& request,
                                             const CalloutHandler* handler) {
    const bool found = handler                      ? runWithCallouts(request, *handler)
                       : request.program.resumable_ ? runInWindows(request)
                                                    : runWhole(request, PCRE2_NOTEMPTY);
    if (!found) return std::nullopt;

    const std::size_t begin = offsets_[0];
    const std::size_t end = offsets_[1];
    if (begin < request.start || begin >= end) {
        raiseBadPattern(request.source, request.source.find(u"\\K"),
                        "\\K is not allowed in lookarounds");
    }
    return RE_Token{begin, end - begin, true};
}

std::optional<std::size_t> Matcher::matchHere(const Request& request) {
    prepare(request);
    if (!runWhole(request, PCRE2_ANCHORED)) return std::nullopt;
    return offsets_[1];
}

void Matcher::prepare(const Request& request) {
    const std::size_t pairs = request.program.tokenCount() + 1;
    if (offsets_.size() < 2 * pairs) {
        const Owned<pcre2_general_context, pcre2_general_context_free> heap(allocated(
            pcre2_general_context_create([](std::size_t bytes, void*) { return utMalloc(bytes); },
                                         [](void* block, void*) { utFree(block); }, nullptr)));
        if (!context_) {
            context_.reset(allocated(pcre2_match_context_create(heap.get())));
            pcre2_set_heap_limit(context_.get(), heapLimitInKiB);
            pcre2_set_depth_limit(context_.get(), std::numeric_limits<std::uint32_t>::max());
            pcre2_set_match_limit(context_.get(), stepLimit_);
        }
        data_.reset(allocated(pcre2_match_data_create(pairs, heap.get())));
        offsets_ = {pcre2_get_ovector_pointer(data_.get()), 2 * pairs};
    }
    // A search that goes on through the same text keeps what is left of its steps.
    const bool continues = request.text.data() == searched_.data() &&
                           request.text.size() == searched_.size() && request.start > lastStart_;
    if (!continues) {
        stepsLeft_ = baseSteps + stepsPerUnit * request.text.size();
        deadline_ = Clock::now() + baseTime + timePerUnit * request.text.size();
        windowEnd_ = 0;
    }
    searched_ = request.text;
    lastStart_ = request.start;
    pcre2_set_callout(context_.get(), nullptr, nullptr);
}

void Matcher::limitSteps(std::uint64_t steps) {
    const std::uint32_t limit = asStepLimit(steps);
    if (limit != stepLimit_) pcre2_set_match_limit(context_.get(), stepLimit_ = limit);
}

void Matcher::limitOffset(std::size_t lastPlace) {
    if (lastPlace != offsetLimit_) pcre2_set_offset_limit(context_.get(), offsetLimit_ = lastPlace);
}

void Matcher::spend(const Request& request, std::uint64_t steps) {
    if (steps >= stepsLeft_) raiseMatchLimit(request.source, errorText(PCRE2_ERROR_MATCHLIMIT));
    stepsLeft_ -= steps;
}

void Matcher::checkTime(const Request& request, Clock::time_point now) const {
    if (now > deadline_) raiseMatchLimit(request.source, errorText(PCRE2_ERROR_MATCHLIMIT));
}

inline int Matcher::run(const Request& request, std::size_t start, std::uint32_t options,
                        std::uint64_t steps) {
    limitSteps(steps);
    // The machine code's own entry point skips the checks that these arguments pass anyway; it
    // knows no other options.
    const bool direct = request.program.isJitCompiled_ && (options & ~PCRE2_NOTEMPTY) == 0;
    const int status =
        direct ? pcre2_jit_match(request.program.code_.get(), unitsOf(request.text),
                                 request.text.size(), start, options, data_.get(), context_.get())
               : pcre2_match(request.program.code_.get(), unitsOf(request.text),
                             request.text.size(), start, options, data_.get(), context_.get());
    return status == PCRE2_ERROR_JIT_STACKLIMIT ? runOnLargerStack(request, start, options)
                                                : status;
}

int Matcher::runOnLargerStack(const Request& request, std::size_t start, std::uint32_t options) {
    const auto attempt = [&](std::uint32_t moreOptions) {
        return pcre2_match(request.program.code_.get(), unitsOf(request.text), request.text.size(),
                           start, options | moreOptions, data_.get(), context_.get());
    };
    int status = PCRE2_ERROR_JIT_STACKLIMIT;
    if (!largeStack_) {
        // Its pages are only reserved, and a repeat needs a tenth of the interpreter's memory.
        largeStack_.reset(pcre2_jit_stack_create(largeStackBytes, largeStackBytes, nullptr));
        pcre2_jit_stack_assign(context_.get(), nullptr, largeStack_.get());
        status = attempt(0);
    }
    return status == PCRE2_ERROR_JIT_STACKLIMIT ? attempt(PCRE2_NO_JIT) : status;
}

/// Whatever its pattern does to where a search began, this is one attempt, which may take all the
/// steps that are left.
bool Matcher::runWhole(const Request& request, std::uint32_t options) {
    limitOffset(PCRE2_UNSET);
    return isMatch(run(request, request.start, options, stepsLeft_), request.source);
}

/// Tries a window of places at a time, each with its uncounted steps, so that Ctrl-C can end a long
/// search. The window grows while it is quickly done, because PCRE2 forgets between calls which
/// places cannot match. When a place needs more, the window is tried again place by place. A match
/// leaves the rest of its window to the next search of the text.
bool Matcher::runInWindows(const Request& request) {
    std::size_t start = request.start;
    if (start >= windowEnd_) {
        windowEnd_ = start;
        windowLength_ = firstWindowLength;
        windowOpened_ = {};
    }
    for (;;) {
        if (start == windowEnd_) windowEnd_ += std::min(windowLength_, request.text.size() - start);
        limitOffset(windowEnd_ - 1);
        const int status = run(request, start, PCRE2_NOTEMPTY, uncountedSteps);
        if (status == PCRE2_ERROR_MATCHLIMIT ? runPlaceByPlace(request, start, windowEnd_ - start)
                                             : isMatch(status, request.source)) {
            return true;
        }
        start = windowEnd_;
        if (start >= request.text.size()) break;
        const auto now = Clock::now();
        checkTime(request, now);
        if (now - std::exchange(windowOpened_, now) < quickWindow) windowLength_ *= 2;
        if (pollInterrupt()) break;
    }
    return false;
}

/// A place that runs out of steps is tried again with twice as many, and the steps of the attempt
/// that fell short are counted: they were spent, and they are at least half of what it needs.
bool Matcher::runPlaceByPlace(const Request& request, std::size_t start, std::size_t count) {
    for (std::size_t place = start; place < start + count; ++place) {
        limitOffset(place);
        std::uint64_t steps = uncountedSteps;
        int status;
        while ((status = run(request, place, PCRE2_NOTEMPTY, steps)) == PCRE2_ERROR_MATCHLIMIT) {
            spend(request, steps);
            if (pollInterrupt()) return false;
            steps = std::min(2 * steps, stepsLeft_);
        }
        if (isMatch(status, request.source)) return true;
        checkTime(request, Clock::now());
    }
    return false;
}

/// Tries one place at a time: a window that had to be tried again would run its statements twice.
bool Matcher::runWithCallouts(const Request& request, const CalloutHandler& handler) {
    CalloutBridge bridge{handler, std::vector<RE_Token>(request.program.tokenCount())};
    pcre2_set_callout(context_.get(), CalloutBridge::call, &bridge);
    const bool resumable = request.program.resumable_;
    for (std::size_t start = request.start; start < request.text.size(); ++start) {
        limitOffset(resumable ? start : PCRE2_UNSET);
        const int status = run(request, start, PCRE2_NOTEMPTY, stepsLeft_);
        if (bridge.error) std::rethrow_exception(bridge.error);
        if (isMatch(status, request.source)) return true;
        if (!resumable || pollInterrupt()) break;
    }
    return false;
}

}  // namespace korvex::regex
