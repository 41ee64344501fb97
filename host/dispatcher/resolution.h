// From a name to the function that it means. Variables are the interpreter's, and come first.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/kpath.h"

#include "dispatcher/builtins.h"
#include "dispatcher/function.h"

namespace korvex::dispatcher {

/// The folder of the functions that only `file` and its neighbours can call.
std::string privateFolderOf(const std::string& file);
std::vector<FunctionPtr> findPrivateFunctions(std::string_view name, std::string_view folder);

// A name is resolved in three steps. Each lists what it finds, the one that a call takes first.

/// Nested functions, subfunctions and private functions.
std::vector<FunctionPtr> findLocalFunctions(std::string_view name, const Context& context);

/// The methods of a class: that of the class system, then those in class folders.
std::vector<FunctionPtr> findMethods(std::string_view name, const std::string& className);

/// The builtin, the constructor, then the files in search order. The name may have packages.
std::vector<FunctionPtr> findGlobalFunctions(std::string_view name);

/// The classes whose methods a call tries, in turn: those of objects, then the others.
std::vector<std::string> dispatchClasses(Arguments arguments);

/// Whether the name is that of a package, in a folder or in the class system.
bool isPackage(std::string_view name);

/// A name as it is called from one place. It remembers what the three steps found until the
/// search path reports a change, so that a repeated call costs a few comparisons.
class Callee {
public:
    Callee(std::string name, Context context);

    const std::string& name() const { return name_; }
    const Context& context() const { return context_; }

    /// What the call runs, or null. The reference is good until this callee is next used.
    const FunctionPtr& select(Arguments arguments, int outputCount);

    /// The short way to what `select` gives, once that is known to be a builtin; otherwise null.
    const Function* knownBuiltin(Arguments arguments, int outputCount) const {
        if (!builtin_ || local_ || generation_ != kpGeneration()) return nullptr;
        ClassId first = ClassId::Unknown;
        for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument) {
            first = kaGetClassID(*argument);
            if (!(classesWithoutMethod_ & bitOf(first))) return nullptr;
        }
        return builtin_->select(first, outputCount).get();
    }

    /// Holds on to the file that the name means now, wherever the current folder moves.
    void pinFile();

private:
    void refresh();
    const FunctionPtr* selectMethod(Arguments arguments);
    static std::uint32_t bitOf(ClassId id) { return 1u << static_cast<unsigned>(id); }

    std::string name_;
    Context context_;
    std::string pinnedFile_;

    std::uint64_t generation_;
    FunctionPtr local_;
    std::map<std::string, FunctionPtr> methods_;  ///< By class; null where it has none.
    const Builtin* builtin_ = nullptr;
    FunctionPtr global_;
    std::uint32_t classesWithoutMethod_ = 0;
};

}  // namespace korvex::dispatcher
