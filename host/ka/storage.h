// The lists of a call's temporaries, and the blocks of data that arrays share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace korvex::ka {

/// A place in a circular list; both pointers are null while it is in none.
struct Link {
    Link* previous = nullptr;
    Link* next = nullptr;

    void insertAfter(Link& head) noexcept {
        previous = &head;
        next = std::exchange(head.next, this);
        next->previous = this;
    }

    void unlink() noexcept {
        if (!next) return;
        next->previous = previous;
        previous->next = next;
        previous = next = nullptr;
    }
};

/// The arrays and blocks that belong to one gateway call. The innermost instance is the running
/// call's, and frees what is left when it ends.
class Temporaries {
public:
    Temporaries() noexcept : outer_(std::exchange(innermost_, this)) {}
    Temporaries(const Temporaries&) = delete;
    ~Temporaries() {
        innermost_ = outer_;
        if (arrays_.next != &arrays_ || blocks_.next != &blocks_) freeAll();
    }

    /// Outside any call there is no list, and these do nothing.
    static void addArray(Link& array) noexcept {
        if (innermost_) array.insertAfter(innermost_->arrays_);
    }
    static void addBlock(Link& block) noexcept {
        if (innermost_) block.insertAfter(innermost_->blocks_);
    }

    /// Makes an array outlive this call, as a temporary of the one around it.
    void handOut(Link& array) noexcept {
        array.unlink();
        if (outer_) array.insertAfter(outer_->arrays_);
    }

    /// Frees all on the lists but `kept`, unless null, which is left on them: for a frame that
    /// holds the calls of a loop, each of which is to leave it as a frame of its own would.
    void keepOnly(Link* kept) noexcept {
        Link* const last = kept ? kept : &arrays_;
        if (arrays_.next != last || last->next != &arrays_ || blocks_.next != &blocks_) {
            freeAllBut(kept);
        }
    }

private:
    void freeAll() noexcept;
    void freeAllBut(Link* kept) noexcept;

    [[gnu::visibility("hidden")]] static inline Temporaries* innermost_ = nullptr;
    Temporaries* outer_;
    Link arrays_{&arrays_, &arrays_};
    Link blocks_{&blocks_, &blocks_};
};

/// What lies before the bytes of every block, so that an array can adopt one of `kaMalloc`.
struct alignas(std::max_align_t) Block : Link {
    /// Who gives the memory back: the block itself, the array header that it follows in one
    /// allocation, or, once that header is gone, the last buffer that refers to it.
    enum class Owner : std::uint8_t { Itself, Header, LastBuffer };

    std::size_t capacity = 0;
    std::uint32_t references = 1;
    Owner owner = Owner::Itself;

    std::byte* bytes() noexcept { return reinterpret_cast<std::byte*>(this + 1); }
    static Block* of(void* bytes) noexcept { return static_cast<Block*>(bytes) - 1; }
};

enum class Fill : bool { None, Zeros };

/// A counted reference to a block, or to none.
class Buffer {
public:
    Buffer() = default;
    Buffer(std::size_t bytes, Fill fill);
    /// Takes over a block of `kaMalloc`.
    static Buffer adopt(void* bytes) noexcept;
    /// Makes a block of `bytes` at `place`, which is part of the allocation of an array header.
    static Buffer inPlace(void* place, std::size_t bytes) noexcept {
        Buffer buffer;
        buffer.block_ = new (place) Block{{}, bytes, 1, Block::Owner::Header};
        return buffer;
    }

    Buffer(const Buffer& other) noexcept : block_(other.block_) {
        if (block_) ++block_->references;
    }
    Buffer(Buffer&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    Buffer& operator=(Buffer other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~Buffer() {
        // A block behind a header goes with the header, unless that is gone first.
        if (block_ && --block_->references == 0 && block_->owner != Block::Owner::Header) {
            release();
        }
    }

    explicit operator bool() const noexcept { return block_ != nullptr; }
    std::byte* data() const noexcept { return block_ ? block_->bytes() : nullptr; }
    std::size_t capacity() const noexcept { return block_ ? block_->capacity : 0; }
    bool isShared() const noexcept { return block_ && block_->references > 1; }

    /// Makes this the only reference to a block of at least `needed` bytes that begins with the
    /// present first `kept`. A block that must grow grows by half at least.
    void makeWritable(std::size_t kept, std::size_t needed);
    /// Gives back a large unused end, if the block is not shared and the heap agrees.
    void trim(std::size_t used) noexcept;

private:
    /// Frees the block that the last reference was given up to.
    void release() noexcept;

    Block* block_ = nullptr;
};

}  // namespace korvex::ka
