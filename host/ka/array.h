// The layout of an array. Other folders go through korvex/ka.h.
#pragma once

#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "korvex/ka.h"

#include "ka/storage.h"

namespace korvex::ka {

/// What few arrays have, kept out of the header.
struct Extras {
    std::vector<std::size_t> dimensions;  ///< Only when there are more than two.
    Buffer imaginary;
    Buffer rowIndices;
    Buffer columnStarts;
};

}  // namespace korvex::ka

struct kaArray : korvex::ka::Link {
    explicit kaArray(ClassId classId) noexcept;
    kaArray(const kaArray& other);
    ~kaArray();

    // The sized delete below is this class's usual deallocation function.
    static void* operator new(std::size_t bytes) {  // NOLINT(misc-new-delete-overloads)
        return utOutOfMemoryCheck(utMallocSmall(bytes));
    }
    static void operator delete(void* header, std::size_t bytes) noexcept {
        utFreeSmall(header, bytes);
    }

    ClassId id;
    std::uint8_t elementSize;
    bool complex = false;
    bool sparse = false;
    VariableKind variableKind = VariableKind::Local;
    /// Counted from 1; 0 for a header that is a block of its own.
    std::uint32_t placeInSlab : 24 = 0;
    /// The header's allocation also holds a block of data, behind it.
    std::uint32_t hasBlockBehind : 1 = 0;

    std::size_t count = 0;
    /// The elements in `real`: fewer than `count` when sparse, one for each field of a struct.
    std::size_t stored = 0;
    /// The rows, and the product of the other dimensions.
    std::array<std::size_t, 2> matrix{};

    /// The real part, or the pointers of a cell or struct. A few plain elements lie in `small`
    /// instead, and are copied rather than shared.
    korvex::ka::Buffer real;
    alignas(double) std::array<std::byte, 32> small{};

    std::unique_ptr<korvex::ka::Extras> extras;
    /// By class: the field names, the record of a function handle, or the object.
    std::shared_ptr<void> attachment;

    std::byte* data() noexcept { return real ? real.data() : small.data(); }
    const std::byte* data() const noexcept { return real ? real.data() : small.data(); }
    std::size_t byteCount() const noexcept { return stored * elementSize; }

    bool holdsArrays() const noexcept { return id == ClassId::Cell || id == ClassId::Struct; }
    std::span<kaArray*> slots() const noexcept {
        return {reinterpret_cast<kaArray**>(real.data()), stored};
    }

    korvex::ka::Extras& ensureExtras();
    /// Checks the dimensions and takes them over; `stored` and the data are left to the caller.
    void setShape(Dimensions dims);
    /// Gives a new array its data, both parts of it when it is complex.
    void allocate(std::size_t elements, korvex::ka::Fill fill);
    /// Makes the real part this array's alone, with room for `elements`.
    void makeWritable(std::size_t elements);
};

namespace korvex::ka {

/// Where the block lies in the allocation of a header that has one behind it.
inline constexpr std::size_t blockOffset =
    (sizeof(kaArray) + alignof(Block) - 1) / alignof(Block) * alignof(Block);

inline Block* blockBehind(kaArray* header) noexcept {
    return reinterpret_cast<Block*>(reinterpret_cast<std::byte*>(header) + blockOffset);
}

inline kaArray* headerBefore(Block* block) noexcept {
    return reinterpret_cast<kaArray*>(reinterpret_cast<std::byte*>(block) - blockOffset);
}

/// The size of the allocation of a header with a block of `bytes` behind it.
inline constexpr std::size_t withBlockBehind(std::size_t bytes) noexcept {
    return blockOffset + sizeof(Block) + bytes;
}

/// Stores real scalars in a plain array of their class by assignment, as `kaTrySetElement` does,
/// with the checks of the target made once: for a loop that fills it, while nothing else changes
/// the target.
class ElementStore {
public:
    explicit ElementStore(kaArray* target) noexcept
        : id_(target->id),
          size_(isPlainClass(target->id) && !target->extras && !target->real.isShared()
                    ? target->elementSize
                    : 0),
          count_(target->count),
          data_(target->data()) {}

    /// False when that takes more than an assignment; nothing was done then.
    bool trySet(std::size_t index, const kaArray* scalar) const noexcept {
        if (scalar->id != id_ || size_ == 0 || scalar->count != 1 || scalar->extras ||
            index >= count_) {
            return false;
        }
        std::byte* to = data_ + index * size_;
        const std::byte* from = scalar->data();
        switch (size_) {
            case 1: std::memcpy(to, from, 1); break;
            case 2: std::memcpy(to, from, 2); break;
            case 4: std::memcpy(to, from, 4); break;
            default: std::memcpy(to, from, 8); break;
        }
        return true;
    }

private:
    ClassId id_;
    std::uint8_t size_;  ///< Of an element; 0 when the target takes no assignment.
    std::size_t count_;
    std::byte* data_;
};

/// An array of that class and shape, still without data.
ArrayPtr createHeader(ClassId id, Dimensions dims);

/// The product of the dimensions. Raises `HostMessage::OutOfMemory` when it is absurd.
std::size_t checkedElementCount(Dimensions dims);

/// Raises the error of a query that has no answer: `wanted` is what the array should have been.
[[noreturn]] void raiseWrongKind(const kaArray* array, const char* wanted);

/// Raises an error unless the array has elements from `first` up to `first + count`.
void checkRange(const kaArray* array, std::size_t first, std::size_t count);

}  // namespace korvex::ka
