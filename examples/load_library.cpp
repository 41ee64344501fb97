// The loading of the library, as another host does it: load_library PATH/libvlbuiltins.so
//
//     c++ -std=c++20 -I PREFIX/include load_library.cpp -o load_library
#include <dlfcn.h>

#include <cstdio>
#include <stdexcept>

#include "korvex/ka.h"

namespace {

/// Calls an entry point of the library, which takes no arguments.
template <class Result>
Result call(void* library, const char* name) {
    const auto entryPoint = reinterpret_cast<Result (*)()>(dlsym(library, name));
    if (!entryPoint) {
        std::fprintf(stderr, "load_library: %s\n", dlerror());
        throw std::runtime_error(name);
    }
    return entryPoint();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: load_library PATH/libvlbuiltins.so\n", stderr);
        return 2;
    }
    // Loading registers the library's features and messages, which it never takes back.
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_NODELETE);
    if (!library) {
        std::fprintf(stderr, "load_library: %s\n", dlerror());
        return 1;
    }
    const auto* table = call<const KLFcnTable*>(library, "QueryKLFcnTable_libvlbuiltins");
    if (table->signature != KLFcnTable::hostSignature ||
        table->revision != KLFcnTable::hostRevision || table->count != KLFcnTable::slotCount) {
        std::fputs("load_library: the library was built for another host\n", stderr);
        return 1;
    }
    call<void>(library, "KLInitialize_libvlbuiltins");  // adds the class inputParser
    // Here a host binds its names to table->handlers[slot] and calls them, any number of times:
    //     table->handlers[slot](nlhs, plhs, nrhs, prhs);
    call<void>(library, "KLTerminate_libvlbuiltins");
    std::printf("%llu handlers\n", static_cast<unsigned long long>(table->count));
}
