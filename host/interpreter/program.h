// Parsed code made ready to run: names become slots, and literals arrays.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dispatcher/resolution.h"
#include "interpreter/value.h"

namespace korvex::interpreter {

using syntax::Node;
using syntax::NodeKind;

class Program;

/// The names of one function, anonymous function, script or piece of evaluated code.
struct Scope {
    struct Slot {
        std::string_view name;
        bool isParameter = false;  ///< An input or output, which is never shared or captured.
        bool isInput = false;      ///< Unset only when the call passed too few inputs.
        std::unique_ptr<dispatcher::Callee> callee;  ///< Made when the name is first called.
    };

    Program& program;
    const Node& node;  ///< A Function, a Lambda or the File.
    dispatcher::Context context;
    std::vector<Slot> slots;
    std::unordered_map<std::string_view, std::size_t> slotsByName;
    std::map<std::string, Variable, std::less<>> persistents;

    dispatcher::Callee& callee(std::size_t slot);
};

/// The function that `a.b.c` begins with, where `a` may be a package.
struct QualifiedName {
    dispatcher::Callee callee;
    std::size_t fieldCount;  ///< The levels of the Index that belong to the name.
    std::uint64_t generation;
};

class Program : public std::enable_shared_from_this<Program> {
public:
    /// What a node needs at run time. Its kind decides which of these it has.
    struct Note {
        std::size_t slot = 0;
        ArrayPtr constant;
        Scope* scope = nullptr;
        std::shared_ptr<QualifiedName> qualifiedName;
    };

    /// Statements outside any function see the functions that `context` sees.
    Program(dispatcher::SourcePtr source, const dispatcher::Context& context);

    Note& operator[](const Node& node) { return notes_[node.id]; }
    Scope& topScope() { return scopes_.front(); }
    const dispatcher::Source& source() const { return *source_; }

    void clearPersistents();

private:
    Scope& openScope(const Node& node, const dispatcher::Context& context);
    void annotate(const Node& node, Scope& scope);
    void annotateParameters(const Node& names, Scope& scope, bool areInputs);

    dispatcher::SourcePtr source_;
    std::vector<Note> notes_;
    std::deque<Scope> scopes_;
};

/// The scope of a function or script in a K-file, which is prepared once.
Scope& scopeOf(const dispatcher::Context& code);

/// Drops the files that are not running, and with them their persistent variables.
void forgetPrograms();

}  // namespace korvex::interpreter
