/// What a name means, answered by the same resolution that a call goes through. Variables and
/// keywords are the interpreter's, and play no part here.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/dispatcher.h"
#include "korvex/kpath.h"

/// The code from which a name is seen: it decides the nested, sub- and private functions.
struct kdPlace {
    std::string file;      ///< Empty at the command line.
    std::string function;  ///< As the call stack names it: "outer/inner" for a nested function.
    bool running = false;  ///< The code counts as it was read, even if its file was edited since.
};

/// One meaning of a name.
struct kdEntry {
    FunctionKind kind;
    std::string name;       ///< As in `kdPlace`; with its packages, for a function in one.
    std::string path;       ///< Empty for what is built in.
    std::string className;  ///< Of a method.
};

class kdWhichInfo {
public:
    using Arguments = std::span<const kaArray* const>;

    /// Raises an error if the place's file cannot be parsed.
    explicit kdWhichInfo(const kdPlace& place);
    ~kdWhichInfo();

    /// Whether the place is a function, rather than a script or the command line.
    bool insideFunction() const;

    /// What a call with these arguments chooses from, the one that it runs first. A name that no
    /// function has may still lead to a file: with its extension, or with folders before it.
    std::vector<kdEntry> visible(std::string_view name, Arguments arguments = {}) const;

    /// The private functions of that name that the place cannot see.
    std::vector<kdEntry> hidden(std::string_view name) const;

    /// The methods of that name, of every class.
    static std::vector<kdEntry> methods(std::string_view name);

    /// The subfunctions in the place's file, in their order.
    std::vector<kdEntry> subfunctions() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// The kind of the first file that defines a function of that name, as seen from the place.
std::optional<CodeFileKind> kdIsKorvexFile(std::string_view name, const kdPlace& place);

/// Whether a folder of that name is on the search path, or is a class, package or private folder
/// that the search path knows.
bool kdIsDirOnPath(std::string_view name);
