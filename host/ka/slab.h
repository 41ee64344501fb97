// Many headers of arrays in one block of the heap.
#pragma once

#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <memory>

#include "ka/array.h"

namespace korvex::ka {

/// Hands out each of its places once, and is freed when its creator and all its headers are gone.
class alignas(kaArray) Slab {
public:
    /// How many arrays it takes.
    static constexpr std::size_t worthwhileFrom = 256;

    /// Has room for about as many headers as were `created` before it. Beyond a few hundred
    /// kilobytes it is made much larger: such a block comes in huge pages, which take far fewer
    /// faults to fill than small ones, and those not used cost nothing.
    static std::shared_ptr<Slab> create(std::size_t created) {
        const std::uint32_t places =
            created < (1u << 11) ? static_cast<std::uint32_t>(created) : 1u << 19;
        void* block = utOutOfMemoryCheck(utMalloc(sizeof(Slab) + places * sizeof(kaArray)));
        return {new (block) Slab(places), [](Slab* slab) { slab->release(); }};
    }

    bool isFull() const noexcept { return used_ == places_; }

    kaArray* createHeader(ClassId id) noexcept {
        kaArray* array = ::new (reinterpret_cast<kaArray*>(this + 1) + used_) kaArray(id);
        array->placeInSlab = ++used_;
        ++references_;
        return array;
    }

    /// A place is never used again, so a sanitizer sees any later use of it.
    static void destroy(kaArray* array) noexcept {
        Slab* slab = reinterpret_cast<Slab*>(array - (array->placeInSlab - 1)) - 1;
        std::destroy_at(array);
        ASAN_POISON_MEMORY_REGION(array, sizeof(kaArray));
        slab->release();
    }

private:
    explicit Slab(std::uint32_t places) : places_(places) {}

    void release() noexcept {
        if (--references_ != 0) return;
        ASAN_UNPOISON_MEMORY_REGION(this, sizeof(Slab) + places_ * sizeof(kaArray));
        utFree(this);
    }

    std::uint32_t references_ = 1;
    std::uint32_t places_;
    std::uint32_t used_ = 0;
};

}  // namespace korvex::ka
