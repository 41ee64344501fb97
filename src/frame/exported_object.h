// Objects that the library exports as a pointer, each with an `init_` function that builds it.
#pragma once

#include <type_traits>

#include "korvex/ut.h"

/// Defines the exported pointer `name`, null until `init_name` has run and again after exit, and
/// that initialiser. Both must be listed in exports.map too.
#define KORVEX_EXPORT_OBJECT(Type, name)                  \
    extern "C" {                                          \
    [[gnu::visibility("default")]] Type* name = nullptr;  \
    [[gnu::visibility("default")]] int init_##name(int) { \
        return publishOnce<name>();                       \
    }                                                     \
    }

/// Builds the object behind `pointer` at the first call. If its constructor throws, the next call
/// tries again.
template <auto& pointer>
int publishOnce() {
    struct Publication {
        Publication() {
            ++static_ref_okay;
            pointer = &object;
        }
        ~Publication() { pointer = nullptr; }

        std::remove_reference_t<decltype(*pointer)> object;
    };
    static Publication publication;
    return 1;
}
