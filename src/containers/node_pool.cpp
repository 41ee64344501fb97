#include "containers/node_pool.h"

#include <algorithm>

namespace Vantrel::KClassLibrary::KContainers {
namespace {

#ifdef KORVEX_SANITIZE
constexpr bool pooled = false;
#else
constexpr bool pooled = true;
#endif

/// Each block is as large as all before it, so that a small dictionary takes little and a large
/// one few blocks. The large ones come in huge pages: the heap maps such a block with its header
/// in whole pages, which the kernel aligns to them.
constexpr std::size_t smallestBlock = 1024;
constexpr std::size_t largestBlock = std::size_t{8} << 20;
constexpr std::size_t heapHeader = 64;

}  // namespace

NodePool::Shelf* NodePool::shelfFor(std::size_t bytes) noexcept {
    if (!pooled || bytes < smallestPooled) return nullptr;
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
        shelf->first = node->next;
        return node;
    }
    return carve(shelf->bytes);
}

void NodePool::deallocate(void* node, std::size_t bytes) noexcept {
    Shelf* shelf = shelfFor(bytes);
    if (!shelf) return utFree(node);
    shelf->first = ::new (node) FreeNode{shelf->first};
}

void* NodePool::carve(std::size_t bytes) {
    if (static_cast<std::size_t>(end_ - next_) < bytes) {
        const std::size_t nominal = std::clamp(carved_, smallestBlock, largestBlock);
        const std::size_t size = std::max(nominal - heapHeader, step + bytes);
        void* memory = utOutOfMemoryCheck(utMalloc(size));
        blocks_ = ::new (memory) Block{blocks_};
        next_ = static_cast<char*>(memory) + step;
        end_ = static_cast<char*>(memory) + size;
        carved_ += nominal;
    }
    void* node = next_;
    next_ += bytes;
    return node;
}

void NodePool::release() noexcept {
    while (Block* block = blocks_) {
        blocks_ = block->previous;
        utFree(block);
    }
    shelves_.fill({});
    next_ = end_ = nullptr;
    carved_ = 0;
}

}  // namespace Vantrel::KClassLibrary::KContainers
