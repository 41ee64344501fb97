/*
 * Keeps one table, shared by the whole process, from names to handlers, and fills it from a shared
 * library. Constructing a Library opens the module, checks its table of handlers, initialises it
 * and binds the names, after which findBuiltin answers from the table. Destroying it empties the
 * table first, then terminates the library and closes the module.
 */
#include "dispatcher/builtins.h"

#include <dlfcn.h>

#include <map>

#include "korvex/dispatcher.h"

#include "dispatcher/slot_names.h"

namespace korvex::dispatcher {
namespace {

// The transparent comparison lets find take a string_view without building a string. Map nodes do
// not move when others are inserted, so pointers from findBuiltin stay good until the table is
// cleared.
std::map<std::string, Builtin, std::less<>> builtins;

FunctionPtr makeBuiltin(std::string_view name, GatewayHandler handler) {
    return std::make_shared<Function>(
        Function{.kind = FunctionKind::Builtin, .name = std::string(name), .handler = handler});
}

[[noreturn]] void failToLoad(const std::string& reason) {
    kaErrMsgIdAndTxt("KORVEX:dispatcher:badLibrary", "Cannot load the builtins: %s",
                     reason.c_str());
}

// The general names must come first: addBuiltin fills the slot of every class and would overwrite
// a handler bound for one class. A name found only in `slotsByClass` stays null for the other
// classes.
void bindNames(const GatewayHandler* handlers) {
    for (const auto& [slot, name] : slotNames) addBuiltin(name, handlers[slot]);
    for (const auto& [slot, name, firstArgument] : slotsByClass) {
        builtins[std::string(name)].byClass[static_cast<std::size_t>(firstArgument)] =
            makeBuiltin(name, handlers[slot]);
    }
    for (const auto& [slot, name] : slotsWithOutput) {
        builtins[std::string(name)].withOutput = makeBuiltin(name, handlers[slot]);
    }
}

}  // namespace

const Builtin* findBuiltin(std::string_view name) {
    const auto found = builtins.find(name);
    return found == builtins.end() ? nullptr : &found->second;
}

// All classes share one Function. An existing entry keeps its `withOutput`, which select still
// prefers when an output is asked for.
void addBuiltin(std::string_view name, GatewayHandler handler) {
    builtins[std::string(name)].byClass.fill(makeBuiltin(name, handler));
}

// The code stays mapped, since the package that the library registers is never removed.
Library::Library(const std::string& path)
    : module_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
    if (!module_) failToLoad(dlerror());
    const KLFcnTable& table = *entryPoint<const KLFcnTable*()>("QueryKLFcnTable_libvlbuiltins")();
    if (table.signature != KLFcnTable::hostSignature ||
        table.revision != KLFcnTable::hostRevision || table.count != KLFcnTable::slotCount) {
        failToLoad(path + " was built for another host.");
    }
    // Looked up before initialising, so a library that lacks it fails before it has been started.
    terminate_ = entryPoint<void()>("KLTerminate_libvlbuiltins");
    entryPoint<void()>("KLInitialize_libvlbuiltins")();
    bindNames(table.handlers);
}

Library::~Library() {
    builtins.clear();
    terminate_();
}

template <class Signature>
Signature* Library::entryPoint(const char* name) const {
    void* address = dlsym(module_.get(), name);
    if (!address) failToLoad(dlerror());
    return reinterpret_cast<Signature*>(address);
}

void Library::Closer::operator()(void* module) const {
    dlclose(module);
}

}  // namespace korvex::dispatcher

bool kdIsIntFcn(std::string_view name) {
    return korvex::dispatcher::findBuiltin(name) != nullptr;
}
