/*
 * Gets, resizes and frees the heap blocks that hold array data, each with a `Block` header right
 * before its bytes. `kaRealloc`, `kaFree` and `Buffer::adopt` step back from the bytes to that
 * header. A block of `kaMalloc` is listed with the running call, if there is one, until it is
 * freed or a `Buffer` adopts it and counts references instead. Its neighbours in the list point to
 * its address, so it must be unlinked before anything moves or frees it.
 */
#include "ka/storage.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "korvex/ka.h"

#include "ka/array.h"

namespace korvex::ka {
namespace {

/// Saturates, so that an absurd request stays one.
std::size_t withHeader(std::size_t bytes) {
    return std::min(bytes, std::numeric_limits<std::size_t>::max() - sizeof(Block)) + sizeof(Block);
}

Block* allocateBlock(std::size_t bytes, Fill fill) {
    void* memory =
        fill == Fill::Zeros ? utCalloc(withHeader(bytes), 1) : utMalloc(withHeader(bytes));
    return new (utOutOfMemoryCheck(memory)) Block{{}, bytes};
}

/// The block must be in no list. Null when the heap refuses.
Block* resizeBlock(Block* block, std::size_t bytes) noexcept {
    auto* moved = static_cast<Block*>(utRealloc(block, withHeader(bytes)));
    if (moved) moved->capacity = bytes;
    return moved;
}

}  // namespace

void Temporaries::freeAll() noexcept {
    while (arrays_.next != &arrays_) kaDestroyArray(static_cast<kaArray*>(arrays_.next));
    while (blocks_.next != &blocks_) kaFree(static_cast<Block*>(blocks_.next)->bytes());
}

void Temporaries::freeAllBut(Link* kept) noexcept {
    // Taken off first, as `freeAll` empties both lists.
    if (kept) kept->unlink();
    freeAll();
    if (kept) kept->insertAfter(arrays_);
}

Buffer::Buffer(std::size_t bytes, Fill fill)
    : block_(bytes == 0 ? nullptr : allocateBlock(bytes, fill)) {}

Buffer Buffer::adopt(void* bytes) noexcept {
    Buffer buffer;
    if (bytes) {
        buffer.block_ = Block::of(bytes);
        buffer.block_->unlink();
    }
    return buffer;
}

void Buffer::release() noexcept {
    if (block_->owner == Block::Owner::Itself) return utFree(block_);
    // The allocation begins at the array header, so that address is the one to free, with the size
    // of both together.
    utFreeSmall(headerBefore(block_), withBlockBehind(block_->capacity));
}

void Buffer::makeWritable(std::size_t kept, std::size_t needed) {
    // A block that follows a header cannot move alone.
    const bool movable = block_ && block_->owner == Block::Owner::Itself;
    if (!block_ || isShared() || (needed > capacity() && !movable)) {
        Buffer own(std::max(kept, needed), Fill::None);
        std::copy_n(data(), kept, own.data());
        *this = std::move(own);
    } else if (needed > capacity()) {
        // A capacity of 100 with 101 needed becomes 150, so repeated appending copies seldom.
        Block* grown = resizeBlock(block_, std::max(needed, capacity() + capacity() / 2));
        block_ = static_cast<Block*>(utOutOfMemoryCheck(grown));
    }
}

void Buffer::trim(std::size_t used) noexcept {
    constexpr std::size_t worthKeeping = 256;
    // With 100 bytes used, a block of up to 456 is left alone.
    if (isShared() || capacity() <= 2 * used + worthKeeping) return;
    if (block_->owner != Block::Owner::Itself) return;
    if (Block* shrunk = resizeBlock(block_, used)) block_ = shrunk;
}

}  // namespace korvex::ka

using namespace korvex::ka;

void* kaMalloc(std::size_t bytes) {
    Block* block = allocateBlock(bytes, Fill::None);
    Temporaries::addBlock(*block);
    return block->bytes();
}

void* kaRealloc(void* bytes, std::size_t size) {
    if (!bytes) return kaMalloc(size);
    Block* block = Block::of(bytes);
    Link* place = block->previous;
    block->unlink();
    Block* moved = resizeBlock(block, size);
    // Goes back to its old place in the list, even when the heap refused: the old block is then
    // still valid and must stay listed before the check below raises the error.
    if (place) (moved ? moved : block)->insertAfter(*place);
    return static_cast<Block*>(utOutOfMemoryCheck(moved))->bytes();
}

void kaFree(void* bytes) noexcept {
    if (!bytes) return;
    Block::of(bytes)->unlink();
    utFree(Block::of(bytes));
}
