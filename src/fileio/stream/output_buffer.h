// Where readers collect elements whose number they don't know in advance.
#pragma once

#include <cassert>
#include <cstddef>
#include <span>

#include <boost/core/noncopyable.hpp>

#include "korvex/ka.h"

#include "fileio/stream/numeric_attributes.h"

namespace Vantrel::FileIO {

/// A growing run of elements of one plain class, which becomes the data of an array without a
/// copy. It is one block that the host reallocates, so it must not outlive the gateway call.
class OutputBuffer : boost::noncopyable {
public:
    /// The most elements that one reservation is granted, so that memory follows the data that
    /// arrives and not the size that was asked for.
    static constexpr std::size_t maximumChunk = 0x800000;

    explicit OutputBuffer(ClassId id) : classId_(id), elementBytes_(elementSizeOf(id)) {}
    ~OutputBuffer() { kaFree(data_); }

    ClassId classId() const { return classId_; }
    std::size_t elementBytes() const { return elementBytes_; }
    std::size_t count() const { return count_; }

    struct Room {
        void* data;
        std::size_t count;
    };

    /// Room for `wanted` more elements, or for `maximumChunk` if that is less.
    Room reserve(std::size_t wanted);
    /// Keeps the first `got` elements of the last reservation.
    void commitLast(std::size_t got) { count_ += got; }

    /// Appends up to `wanted` elements and returns their number. `read(data, count)` fills room
    /// and returns how much of it; it is called with growing pieces until it falls short.
    template <class Reader>
    std::size_t fill(std::size_t wanted, Reader read) {
        const std::size_t before = count_;
        while (count_ - before < wanted) {
            const Room room = reserve(nextPiece(wanted - (count_ - before)));
            const std::size_t got = read(room.data, room.count);
            commitLast(got);
            if (got < room.count) break;
            utLongjmpIfInterruptPending();
        }
        return count_ - before;
    }

    template <Element T>
    void append(T value) {
        assert(classIdOf<T> == classId_);
        if (count_ == capacity_) grow(1);
        static_cast<T*>(data_)[count_++] = value;
    }

    /// Appends values that the buffer's element type, T, holds exactly.
    template <Element T, class From>
    void appendAll(std::span<const From> values) {
        T* target = appendRoom<T>(values.size());
        for (const From value : values) *target++ = static_cast<T>(value);
    }

    /// Appends `count` elements that the caller writes at once, at the place returned.
    template <Element T>
    T* appendRoom(std::size_t count) {
        assert(classIdOf<T> == classId_);
        if (capacity_ - count_ < count) grow(count);
        T* room = static_cast<T*>(data_) + count_;
        count_ += count;
        return room;
    }

    /// Appends elements of any plain class, converted to the buffer's.
    void appendConverted(const void* source, ClassId sourceId, std::size_t count);

    /// The elements held, until the buffer next changes.
    const void* data() const { return data_; }
    template <Element T>
    std::span<const T> elements() const {
        assert(classIdOf<T> == classId_);
        return {static_cast<const T*>(data_), count_};
    }

    /// Forgets the elements and keeps their room.
    void clear() { count_ = 0; }
    /// Forgets the last element, which must be there.
    void dropLast() {
        assert(count_ != 0);
        --count_;
    }

    // These hand the elements to a new array, and leave the buffer empty.

    /// Columns of the rows that `size` asks for, the last padded with zeros. Too few elements for
    /// one column, a request for one row, and text whose size was no pair all give one column. No
    /// elements give 0-by-0.
    kaArray* makeShapedArray(const SizeAttribute& size);
    kaArray* makeRowArray() { return makeArray(1, count_); }
    /// Pads with zeros to fill the matrix, which must have room for every element.
    kaArray* makeArray(std::size_t rows, std::size_t columns);

private:
    std::size_t nextPiece(std::size_t missing) const;
    void grow(std::size_t more);
    void resize(std::size_t capacity);
    std::byte* end() const { return static_cast<std::byte*>(data_) + count_ * elementBytes_; }

    ClassId classId_;
    std::size_t elementBytes_;
    void* data_ = nullptr;
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace Vantrel::FileIO
