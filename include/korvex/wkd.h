// Workspace data files, on disk or on a stream. docs/wkd-format.md describes their bytes.
//
// Trouble with a file is reported in the result of a call. Running out of memory, an interrupt and
// an error of an object's own class are raised as everywhere else, and leave the file usable.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/io.h"
#include "korvex/ka.h"

// ---- Opening and closing ------------------------------------------------------------------------

struct WKDFile;

struct wkdCloser {
    void operator()(WKDFile* file) const noexcept;
};

/// An open data file. Dropping it is `wkdClose` without the answer.
using wkdHandle = std::unique_ptr<WKDFile, wkdCloser>;

/// The mode is "r" to read, "u" to append, or "w4", "w" or "w7.3" to write a new file of kind 1, 2
/// or 3. A "z" after it, with or without a level from 1 to 9, compresses; an "L" does not.
/// Null when the file cannot be opened (`errno` says why), or when it is no data file or too
/// damaged to append to (`errno` is 0).
wkdHandle wkdOpen(std::string_view name, std::string_view mode);

/// The same on a file that is open already: for reading with "r", for writing with "w", for both
/// with "u". The handle takes the stream over, and is null when the stream is.
wkdHandle wkdOpen(ioFile file, std::string_view mode);

/// The same on a stream, which stays the caller's, in a mode other than "u". A reader takes no
/// byte beyond the variables it is asked for; a writer sends everything when it is closed.
wkdHandle wkdCreateWKDFile(std::FILE* stream, std::string_view mode);

/// Makes the variables that were stored part of the file; false when that fails.
[[nodiscard]] bool wkdClose(wkdHandle file) noexcept;

enum class wkdFileType {
    Matrices = 1,  ///< Two-dimensional double and char arrays with short names.
    General = 2,   ///< Every class.
    Large = 3,     ///< The same; writers put values over 2 GB only into this kind.
};

/// The longest variable name in a file of `wkdFileType::Matrices`.
inline constexpr std::size_t wkdMaxShortNameLength = 19;

wkdFileType wkdGetFileType(const WKDFile& file) noexcept;

// ---- Listing ------------------------------------------------------------------------------------

/// An array without its contents.
struct wkdShape {
    ClassId classId = ClassId::Unknown;
    std::string objectClass;  ///< Empty unless the array is an object.
    HostVector<std::size_t> dimensions;
    bool complex = false;
    bool sparse = false;
};

wkdShape wkdShapeOf(const kaArray* value);

struct wkdVariableInfo {
    std::string name;
    wkdShape shape;
    std::optional<std::size_t> bytes;  ///< What `kaGetNumberOfBytes` said when it was stored.
    bool global = false;
    bool tooLarge = false;  ///< It has more elements than an array can have.
};

struct wkdDirectory {
    HostVector<wkdVariableInfo> variables;  ///< In file order, each name once.
    bool complete = true;                   ///< False when damage ended the list early.
};

/// Reads no values.
wkdDirectory wkdGetDir(WKDFile& file);

// ---- Reading ------------------------------------------------------------------------------------

enum class wkdError { None = 0, NoVariable = 1, Damaged = 2, TooLarge = 4 };

struct wkdVariable {
    wkdError error = wkdError::None;
    std::string name;  ///< Also of a variable that is too large.
    ArrayPtr value;    ///< Null after an error.
    bool global = false;
    /// The classes that the host does not know. Their objects were read as structs of properties.
    std::vector<std::string> unknownClasses;
};

/// A variable of the directory, which `wkdGetDir` has read.
wkdVariable wkdGetVariable(WKDFile& file, const std::string& name);

/// The next variable as it was stored, even one that a later one supersedes: the way to read a
/// stream, which has no directory until it has ended.
wkdVariable wkdGetNextVariable(WKDFile& file);

// ---- Writing ------------------------------------------------------------------------------------

enum class wkdPutResult {
    /// This kind of file cannot hold the name or the value, or the value holds itself, is nested
    /// too deeply or has a member that cannot be saved.
    Refused = -1,
    Stored = 0,
    CannotAppend = 1,  ///< Another process is appending to the file.
    WriteFailed = 2,
};

/// Stores a variable, which supersedes an earlier one of its name. Any other outcome leaves the
/// file as it was.
[[nodiscard]] wkdPutResult wkdPutVariable(WKDFile& file, std::string_view name,
                                          const kaArray* value);
[[nodiscard]] wkdPutResult wkdPutVariableAsGlobal(WKDFile& file, std::string_view name,
                                                  const kaArray* value);
