// The command window, and how values are shown in it.
#pragma once

#include <string>
#include <string_view>

#include "korvex/ka.h"

// ---- The window ---------------------------------------------------------------------------------

void ioFlush();
/// The size of the terminal, or 80 by 24 when output does not go to one.
int ioGetNumWindowColumns();
int ioGetNumWindowRows();
/// Whether printing should stop early: the user interrupted, or the output is closed.
bool ioStopPrinting();

/// Rings the bell, unless it is switched off.
void ioBuzz();
void ioSetBuzz(bool on);
bool ioGetBuzz();

/// On a terminal, the lines of a warning are wrapped to the window; not while one of these lives.
class ioWarningWrappingDisablor {
public:
    ioWarningWrappingDisablor() noexcept;
    ioWarningWrappingDisablor(const ioWarningWrappingDisablor&) = delete;
    ~ioWarningWrappingDisablor();

private:
    bool wasWrapping_;
};

// ---- Display of values --------------------------------------------------------------------------

enum class DisplayCode {
    Short = 1,
    Long,
    ShortE,
    LongE,
    ShortG,
    LongG,
    Hex,
    Bank,
    Plus,
    Rational,
    Debug,
    ShortEng,
    LongEng,
};

void SetPrtfmt(DisplayCode code);
/// What is printed between displayed values: "\n" (loose) or "" (compact). The caller may set it.
std::string& GetNewline();

/// Prints "name = value", as a statement without a semicolon does.
void ioDisplayVariable(std::string_view name, const kaArray* value);

/// Prints any value without a name, by one of the functions below. An empty one prints nothing.
void ioPrintArray(const kaArray* value);
void ioPrintMatrix(const kaArray* twoDimensional);
void ioPrintNDMatrix(const kaArray* value);
void ioPrintCellArray(const kaArray* cell);
void ioPrintStructure(const kaArray* record);
void ioPrintObject(const kaArray* object);
/// Prints the one-line form of any value.
void ioPrintMatrixCompact(const kaArray* value);

/// The one-line form that a value has inside a cell or struct: 'text', [1 2 3], [2x3 double].
std::string ioSummarize(const kaArray* valueOrNull);
