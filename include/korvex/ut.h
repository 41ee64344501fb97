// The host's utilities: heap, command-window output, messages, warnings, interrupts and signals.
// Everything runs on the interpreter's thread. Narrow text is UTF-8.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/exceptions.h"

/// Has the compiler check a printf format (counted from 1) against the arguments after it.
#define KORVEX_PRINTF(position) __attribute__((format(printf, position, position + 1)))

// ---- Heap ---------------------------------------------------------------------------------------

/// These give null when the heap is exhausted; a failed `utRealloc` leaves its block as it was.
[[nodiscard]] void* utMalloc(std::size_t bytes) noexcept;
[[nodiscard]] void* utCalloc(std::size_t count, std::size_t elementBytes) noexcept;
[[nodiscard]] void* utRealloc(void* block, std::size_t bytes) noexcept;
void utFree(void* block) noexcept;

/// The same for blocks of at most `utSmallBlockLimit` bytes that are made and freed very often,
/// such as the headers of arrays. `utFreeSmall` takes only a block of `utMallocSmall`, with the
/// size that it was asked for; `utFree` takes one too. Each thread keeps a few of those that were
/// freed, for the next of their size, except under a sanitizer. Either way the allocator hook
/// sees every allocation and release.
[[nodiscard]] void* utMallocSmall(std::size_t bytes) noexcept;
void utFreeSmall(void* block, std::size_t bytes) noexcept;
inline constexpr std::size_t utSmallBlockLimit = 1024;

/// Returns `block`, or raises `HostMessage::OutOfMemory` when it is null.
void* utOutOfMemoryCheck(void* block);

/// The product of two sizes; raises `HostMessage::OutOfMemory` when it overflows.
std::size_t utCheckedProduct(std::size_t a, std::size_t b);

/// Puts a standard container on the host heap, where running out is an error that K code can catch.
template <class T>
struct utAllocator {
    using value_type = T;

    utAllocator() = default;
    template <class U>
    utAllocator(const utAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        return static_cast<T*>(utOutOfMemoryCheck(utMalloc(utCheckedProduct(count, sizeof(T)))));
    }
    void deallocate(T* block, std::size_t) noexcept { utFree(block); }
    friend bool operator==(const utAllocator&, const utAllocator&) { return true; }
};

/// For storage whose size a user's number or file decides.
template <class T>
using HostVector = std::vector<T, utAllocator<T>>;
using HostString = std::basic_string<char, std::char_traits<char>, utAllocator<char>>;

/// Sees every block of the heap just after it is allocated and just before it is released.
class utMemAllocatorHook {
public:
    virtual ~utMemAllocatorHook() = default;
    virtual void noteAllocation(void* block) noexcept = 0;
    virtual void noteRelease(void* block) noexcept = 0;
};

/// There is one hook at a time. The caller keeps it alive until it is uninstalled.
void utInstallMemAllocatorHook(utMemAllocatorHook& hook) noexcept;
void utUninstallMemAllocatorHook(utMemAllocatorHook& hook) noexcept;

/// Counts the library's exported objects that have been built.
extern "C" int static_ref_okay;

// ---- Output -------------------------------------------------------------------------------------

/// Prints text, every byte of it, to the command window; false when that fails.
bool utPuts(std::string_view text);
/// Returns the number of bytes printed, or -1.
int utPrintf(const char* format, ...) KORVEX_PRINTF(1);
int utVprintf(const char* format, va_list arguments);

/// Formats into a string of whatever length it takes.
std::string utSprintf(const char* format, ...) KORVEX_PRINTF(1);
std::string utVSprintf(const char* format, va_list arguments);

/// Whether the command window shows hyperlinks (the feature "hotlinks", off at the start).
bool utPrintfIsHot();

namespace utStreamUtilities {

void redirectOutToErr() noexcept;
void undoRedirectOutToErr() noexcept;

/// Sends the command window's output to standard error while it lives.
struct OutToErrScope {
    OutToErrScope() noexcept { redirectOutToErr(); }
    OutToErrScope(const OutToErrScope&) = delete;
    ~OutToErrScope() { undoRedirectOutToErr(); }
};

}  // namespace utStreamUtilities

// ---- Messages -----------------------------------------------------------------------------------

/// The host's numbered errors, raised with `kaErrMsg`.
enum class HostMessage {
    TooManyInputs = 1,
    NotEnoughInputs = 2,
    TooManyOutputs = 3,
    InvalidOption = 15,
    StringExpected = 16,
    OutOfMemory = 18,
    TooManyNames = 30,
    BadFileId = 47,
    FormatNotText = 49,
    BadOffset = 50,
    BadOrigin = 51,
    BadCloseOption = 55,
    InputNotText = 56,
    ClearNotText = 57,
    BadClearOption = 58,
    BadMachineFormat = 59,
    NoFormat = 62,
    EmptyCount = 64,
    OutOfRange = 73,
};

/// True for an ASCII letter followed by letters, digits and underscores, however many.
bool utIsIdentifier(std::string_view text) noexcept;

/// The longest name of a variable or a function.
inline constexpr std::size_t utMaxNameLength = 63;

/// True for two or more components joined by colons, each a letter followed by letters, digits
/// and underscores.
bool utIsValidMessageIdentifier(std::string_view text);

struct utMessage {
    std::uint32_t number;  ///< The facility times 0x10000, plus the place in the table from 1.
    const char* name;
    const char* text;  ///< A printf format.
};

/// A catalogue of messages. The host refers to the entries, so they must be static.
struct utMessageTable {
    std::uint32_t facility;
    std::span<const utMessage> messages;
};

/// The host's own messages for the two ends of a hyperlink to a line of a file. The first takes
/// the file's name and the line.
inline constexpr std::uint32_t utLinkStartMessage = 0x3f0001;
inline constexpr std::uint32_t utLinkEndMessage = 0x3f0003;

/// Adds a catalogue, in place of any earlier one of its facility.
void ut_mem_add_primary_message_table(const utMessageTable& table);
/// The format of a catalogued message. An unknown number is an internal error.
const char* ut_get_message(std::uint32_t number);
/// A catalogued message with its arguments filled in.
std::string ut_sprintm(std::uint32_t number, ...);

// ---- Warnings -----------------------------------------------------------------------------------

enum class WarningState { Off, On, Error };
enum class WarningMode { Debug, Backtrace, Verbose };

struct IdentifiedMessage {
    std::string identifier;
    std::string message;
};

/// Issues a warning as its state says: it is printed, kept silent, or raised as an error. In the
/// first two cases it becomes the last warning.
void utIssueWarning(std::string_view identifier, std::string_view message);
/// Issues a catalogued message as a warning.
void ut_warning_id(const char* identifier, std::uint32_t number, ...);

/// The identifier "all", in any case, stands for the default. Setting it forgets all other states.
WarningState utGetWarningStatus(std::string_view identifier);
void utSetWarningStatus(std::string_view identifier, WarningState state);
/// Visits every identifier that has a state of its own, in the order in which they got one.
void utIterateOverWarningStatuses(
    const std::function<void(const std::string& identifier, WarningState)>& visit);

bool utIsWarningModeOn(WarningMode mode);
void utSetWarningMode(WarningMode mode, bool on);

const IdentifiedMessage& utGetLastWarningMsg();
void utSetLastWarningMsg(std::string_view identifier, std::string_view message);
const std::string& utGetLastPrintedWarningId();
void utSetLastPrintedWarningId(std::string_view identifier);

// ---- Interrupts and signals ---------------------------------------------------------------------

struct utInterruptState {
    /// Set by Ctrl-C, from a signal handler.
    static std::atomic<bool> flags_pending;

    /// Returns the previous value.
    static bool SetInterruptPending(bool pending) noexcept;
    /// When an interrupt is pending and enabled, clears it and throws `InterruptException`.
    static void ThrowUserInterruptIfEnabled();
};

inline bool utIsInterruptPending() noexcept {
    return utInterruptState::flags_pending.load(std::memory_order_relaxed);
}

/// The poll for long loops: raises a pending interrupt, at the cost of one load when there is none.
inline void utLongjmpIfInterruptPending() {
    if (utIsInterruptPending()) utInterruptState::ThrowUserInterruptIfEnabled();
}

bool utIsInterruptEnabled() noexcept;

/// Enables or holds back interrupts while it lives. One that is held back stays pending.
class utInterruptMode {
public:
    enum Mode { Deferred, Enabled };

    explicit utInterruptMode(Mode mode) noexcept;
    utInterruptMode(const utInterruptMode&) = delete;
    ~utInterruptMode();

private:
    bool wasEnabled_;
};

using utSignalHandler = void (*)(int);

/// Installs a handler (or SIG_DFL, SIG_IGN) and returns the previous one. A system call that the
/// handler interrupts fails with EINTR.
utSignalHandler utInstallHandler(int signal, utSignalHandler handler) noexcept;

// ---- Numbers and wildcards ----------------------------------------------------------------------

struct ParsedNumber {
    double value;
    std::size_t length;  ///< Bytes read; 0 when the text does not begin with a number.
};

/// Reads the decimal number, "Inf" or "NaN" (in any case, with an optional sign) that begins
/// `text`, correctly rounded and whatever the locale. Out of range gives an infinity or zero.
ParsedNumber ut_strtod(std::string_view text) noexcept;

/// Whether the whole of `name` fits `pattern`, in which only `*` is special.
bool utPatternMatch(std::string_view pattern, std::string_view name) noexcept;

// ---- Lines --------------------------------------------------------------------------------------

/// Reads a whole line, which ends at LF, CR LF or a lone CR; `line` has an LF for each of them.
/// False, with an empty line, when nothing is left.
bool utFgets(std::FILE* file, HostString& line);

// ---- Libraries ----------------------------------------------------------------------------------

/// The text that a loaded module exports as `const char* variable`; nothing when it has none.
std::optional<std::string> utFindTextInLibrary(const std::string& path,
                                               const std::string& variable);
