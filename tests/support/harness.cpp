/*
 * Gives tests a scratch folder, whole-file reads and writes, and direct calls into the builtin
 * library. A `Builtin` turns its name into a slot, takes the handler at that slot from the table
 * the library exports, and passes each call through `ka::callGateway`, handing the raw outputs to
 * `ArrayPtr`. The library must already be loaded by then, since the lookup refuses to load it.
 */
#include "support/harness.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "korvex/kpath.h"
#include "korvex/services.h"

#include "dispatcher/slot_names.h"
#include "ka/gateway.h"

namespace fs = std::filesystem;

namespace korvex::test {
namespace {

// A result that tests true is the reason for a failure, so success is the empty case.
void enter(const fs::path& folder) {
    if (const auto reason = kpSetCWDName(folder.string())) throw std::runtime_error(*reason);
}

/// Tests may have taken rights away that an ordinary user needs to remove a folder.
void unlock(const fs::path& folder) {
    std::error_code ignored;
    // The rights come first because a folder can't be listed without them. `symlink_status` below
    // doesn't follow links, which keeps the walk from changing folders outside this tree.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        if (fs::is_directory(entry.symlink_status(ignored))) unlock(entry.path());
    }
}

}  // namespace

TemporaryFolder::TemporaryFolder() : previous_(fs::current_path()) {
    // `mkdtemp` overwrites the X's in place, so `name` holds the real path afterwards. `canonical`
    // resolves links in the temporary path beforehand.
    std::string name = fs::canonical(fs::temp_directory_path()) / "korvex-XXXXXX";
    if (!mkdtemp(name.data())) throw std::system_error(errno, std::generic_category(), name);
    path_ = name;
    enter(path_);
}

TemporaryFolder::~TemporaryFolder() {
    // The folder is left before it is removed; the root serves when the previous folder can't be
    // entered any more.
    if (kpSetCWDName(previous_.string())) enter("/");
    unlock(path_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void writeBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream stream(file, std::ios::binary);
    // The flush brings a failed write to light here, where it can still throw, and not in the
    // stream's destructor. A file that didn't open fails the same test.
    if (!(stream << bytes << std::flush)) throw std::runtime_error("Cannot write " + file.string());
}

std::string readBytes(const fs::path& file) {
    const std::ifstream stream(file, std::ios::binary);
    if (!stream) throw std::runtime_error("Cannot read " + file.string());
    std::ostringstream bytes;
    // An empty file sets the fail bit on `bytes`, as nothing was inserted, but the result is still
    // the empty string.
    bytes << stream.rdbuf();
    return std::move(bytes).str();
}

void* librarySymbol(const char* name) {
    const std::string path = svKorvexRoot() + "/lib/libvlbuiltins.so";
    // `RTLD_NOLOAD` yields a handle only if the library is already in the process. The `dlclose`
    // below gives back just this extra reference, so the symbol stays valid only while something
    // else keeps the library loaded.
    void* library = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!library) throw std::logic_error("The library is not loaded.");
    void* symbol = dlsym(library, name);
    dlclose(library);
    return symbol;
}

const KLFcnTable& handlerTable() {
    using Query = const KLFcnTable*();
    return *reinterpret_cast<Query*>(librarySymbol("QueryKLFcnTable_libvlbuiltins"))();
}

Builtin::Builtin(std::string_view name) {
    using dispatcher::slotNames;
    const auto* row = std::ranges::find(slotNames, name, &dispatcher::SlotName::name);
    if (row == std::end(slotNames)) throw std::logic_error("No builtin " + std::string(name));
    handler_ = handlerTable().handlers[row->slot];
}

ArrayPtr Builtin::operator()(std::initializer_list<const kaArray*> arguments) const {
    kaArray* output = nullptr;
    ka::callGateway(handler_, 1, &output, static_cast<int>(arguments.size()),
                    const_cast<const kaArray**>(arguments.begin()));
    return ArrayPtr(output);
}

std::vector<ArrayPtr> Builtin::call(int outputs, std::vector<const kaArray*> arguments) const {
    // There is room for one result even when none is asked for: with `outputs` 0 the handler is
    // told 0 but can still store a value in the first place.
    std::vector<kaArray*> results(static_cast<std::size_t>(std::max(outputs, 1)));
    ka::callGateway(handler_, outputs, results.data(), static_cast<int>(arguments.size()),
                    arguments.data());
    return {results.begin(), results.end()};
}

}  // namespace korvex::test
