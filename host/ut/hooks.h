// What the layers above, and tests, plug into the utilities. The library sees none of this.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/ut.h"

namespace korvex::ut {

struct StackFrame {
    std::string file;
    std::string name;
    int line;
};

/// The running K functions, innermost first. The interpreter supplies the source.
std::vector<StackFrame> callStack();
void setCallStackSource(std::vector<StackFrame> (*source)());

/// An error, a warning or a notice such as "Operation terminated by user." goes to Message: to
/// standard error, on a line of its own.
enum class Channel { Output, Error, Message };

/// Where the command window's text goes.
class Console {
public:
    virtual ~Console() = default;
    virtual bool write(Channel channel, std::string_view text) = 0;
    virtual void flush() {}
    /// The width to wrap warnings to; 0 for none.
    virtual std::size_t wrapColumns() const { return 0; }
    /// Text that reached the screen without passing through here, as the terminal echoes keys.
    virtual void noteEchoed(std::string_view /*text*/) {}
};

Console& console() noexcept;
/// Null selects the standard streams again.
void setConsole(Console* console) noexcept;
/// The number of redirections to standard error that are in force.
int& redirections() noexcept;

void setHotlinks(bool on) noexcept;
/// Breaks each line that is wider than `columns` at its last blank that fits.
void wrapLines(std::string& text, std::size_t columns);
/// Returns the previous setting.
bool setWarningWrapping(bool on) noexcept;
/// Puts all warning states and modes, and the last warning, back as they were at the start.
void resetWarnings();

/// The identifier and text of a numbered message.
Vantrel::System::SimpleException exceptionFor(HostMessage message);

/// Makes the heap's `count`th allocation from now fail, once; 0 cancels that. Returns how many
/// allocations an earlier request still had to wait.
std::size_t failAllocation(std::size_t count) noexcept;

}  // namespace korvex::ut
