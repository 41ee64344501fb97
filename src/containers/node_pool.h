// Storage for the nodes of one dictionary's tree.
#pragma once

#include <array>
#include <cstddef>

#include "korvex/ut.h"

namespace Vantrel::KClassLibrary::KContainers {

/// Carves nodes from blocks that grow with the tree, and keeps freed nodes for the next of their
/// size. A large tree so lies in a few blocks of huge pages, where a search through it costs far
/// fewer misses of the address cache than in nodes spread over the heap. The blocks go back to the
/// heap when the tree is emptied or destroyed. What is not in use is poisoned for a sanitizer, so
/// that it sees a use after release, or past the end of a node, as one.
class NodePool {
public:
    NodePool() = default;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;
    ~NodePool() { release(); }

    void* allocate(std::size_t bytes);
    void deallocate(void* node, std::size_t bytes) noexcept;

    /// Gives back all blocks. No node of the pool may be in use.
    void release() noexcept;

private:
    struct FreeNode {
        FreeNode* next;
    };
    struct Block {
        Block* previous;
        std::size_t bytes;
    };
    /// The freed nodes of one size. A tree makes nodes of two full sizes, and its root, while that
    /// is the only leaf, of a few smaller ones.
    struct Shelf {
        std::size_t bytes = 0;
        FreeNode* first = nullptr;
    };
    static constexpr std::size_t step = 16;
    /// Smaller nodes than this, the roots of small trees, come from the heap, so that a small
    /// dictionary takes no block; so do nodes of a size that finds no shelf.
    static constexpr std::size_t smallestPooled = 256;

    /// The shelf for nodes of this many bytes, given one when there is room; null if none.
    Shelf* shelfFor(std::size_t bytes) noexcept;
    void* carve(std::size_t bytes);

    std::array<Shelf, 4> shelves_{};
    Block* blocks_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::size_t carved_ = 0;
};

/// Hands a container's nodes to a pool.
template <class T>
class PoolAllocator {
public:
    using value_type = T;

    explicit PoolAllocator(NodePool& pool) noexcept : pool_(&pool) {}
    template <class U>
    PoolAllocator(const PoolAllocator<U>& other) noexcept : pool_(other.pool()) {}

    T* allocate(std::size_t count) {
        return static_cast<T*>(pool_->allocate(utCheckedProduct(count, sizeof(T))));
    }
    void deallocate(T* node, std::size_t count) noexcept {
        pool_->deallocate(node, count * sizeof(T));
    }

    NodePool* pool() const noexcept { return pool_; }
    friend bool operator==(const PoolAllocator&, const PoolAllocator&) = default;

private:
    NodePool* pool_;
};

}  // namespace Vantrel::KClassLibrary::KContainers
