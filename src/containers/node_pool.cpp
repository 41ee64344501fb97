#include "containers/node_pool.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>

namespace Vantrel::KClassLibrary::KContainers {
namespace {

/// Each block is as large as all before it, so that a small dictionary takes little and a large
/// one few blocks. The large ones come in huge pages: the heap maps such a block with its header
/// in whole pages, which the kernel aligns to them.
constexpr std::size_t smallestBlock = 1024;
constexpr std::size_t largestBlock = std::size_t{8} << 20;
constexpr std::size_t heapHeader = 64;

}  // namespace

NodePool::Shelf* NodePool::shelfFor(std::size_t bytes) noexcept {
    if (bytes < smallestPooled) return nullptr;
    bytes = (bytes + step - 1) / step * step;
    for (Shelf& shelf : shelves_) {
        if (shelf.bytes == 0) shelf.bytes = bytes;
        if (shelf.bytes == bytes) return &shelf;
    }
    return nullptr;
}

void* NodePool::allocate(std::size_t bytes) {
    Shelf* shelf = shelfFor(bytes);
    if (!shelf) return utOutOfMemoryCheck(utMalloc(bytes));
    if (FreeNode* node = shelf->first) {
        ASAN_UNPOISON_MEMORY_REGION(node, shelf->bytes);
        shelf->first = node->next;
        return node;
    }
    return carve(shelf->bytes);
}

void NodePool::deallocate(void* node, std::size_t bytes) noexcept {
    Shelf* shelf = shelfFor(bytes);
    if (!shelf) return utFree(node);
    shelf->first = ::new (node) FreeNode{shelf->first};
    ASAN_POISON_MEMORY_REGION(node, shelf->bytes);
}

void* NodePool::carve(std::size_t bytes) {
    if (static_cast<std::size_t>(end_ - next_) < bytes) {
        const std::size_t nominal = std::clamp(carved_, smallestBlock, largestBlock);
        const std::size_t size = std::max(nominal - heapHeader, step + bytes);
        void* memory = utOutOfMemoryCheck(utMalloc(size));
        blocks_ = ::new (memory) Block{blocks_, size};
        next_ = static_cast<char*>(memory) + step;
        end_ = static_cast<char*>(memory) + size;
        carved_ += nominal;
        ASAN_POISON_MEMORY_REGION(next_, size - step);
    }
    void* node = next_;
    next_ += bytes;
    ASAN_UNPOISON_MEMORY_REGION(node, bytes);
    return node;
}

void NodePool::release() noexcept {
    while (Block* block = blocks_) {
        blocks_ = block->previous;
        ASAN_UNPOISON_MEMORY_REGION(block, block->bytes);
        utFree(block);
    }
    shelves_.fill({});
    next_ = end_ = nullptr;
    carved_ = 0;
}

}  // namespace Vantrel::KClassLibrary::KContainers
