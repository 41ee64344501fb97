// The life of an array: creation, sharing, change of shape, destruction.
#include "ka/array.h"

#include <algorithm>

#include "ka/slab.h"

using namespace korvex::ka;

namespace {

// A matrix of 2^24 by 2^24 elements is the first square power of two to be refused.
constexpr std::size_t maxElements = (std::size_t{1} << 48) - 1;

// Bytes per stored element by class: a pointer for cells and structs, and 0 for classes without
// elements, which `kaCreateArrayLike` refuses and `kaSetDimensions` merely reshapes. The table
// ends at `Object`, so a class numbered above it would be read past the end.
constexpr auto storedSizes = [] {
    std::array<std::uint8_t, static_cast<std::size_t>(ClassId::Object) + 1> sizes{};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto id = static_cast<ClassId>(i);
        if (isPlainClass(id)) sizes[i] = static_cast<std::uint8_t>(elementSizeOf(id));
        if (id == ClassId::Cell || id == ClassId::Struct) sizes[i] = sizeof(kaArray*);
    }
    return sizes;
}();

// Called as the last step of a creation, once the array is complete and nothing more can fail.
kaArray* temporary(kaArray* array) noexcept {
    Temporaries::addArray(*array);
    return array;
}

/// Data of up to this size shares one allocation with its header, as short texts do.
constexpr std::size_t mostBytesBehindHeader = 512;
static_assert(withBlockBehind(mostBytesBehindHeader) <= utSmallBlockLimit);

/// A real matrix whose data lies in its header, or follows it in the same allocation; null when
/// the data is too large for that. Nothing here can fail once the memory is there. It takes the
/// dimensions one by one: a caller's pair of them, just written, would cost a stall if it were
/// read as one.
[[gnu::noinline]] kaArray* createShortMatrix(std::size_t rows, std::size_t columns, ClassId id,
                                             Fill fill) {
    std::size_t elements = 0;
    std::size_t bytes = 0;
    // Null also covers an overflow; the general way then repeats the checks and raises the error.
    if (__builtin_mul_overflow(rows, columns, &elements) ||
        __builtin_mul_overflow(elements, storedSizes[static_cast<std::size_t>(id)], &bytes) ||
        bytes > mostBytesBehindHeader) {
        return nullptr;
    }
    // Four doubles fit in the 32 bytes of `small`, five need a block behind the header, and 65
    // exceed the 512 bytes and get no array here.
    const bool behind = bytes > sizeof(kaArray::small);
    void* memory =
        utOutOfMemoryCheck(utMallocSmall(behind ? withBlockBehind(bytes) : sizeof(kaArray)));
    auto* array = ::new (memory) kaArray(id);
    if (behind) {
        array->hasBlockBehind = 1;
        array->real = Buffer::inPlace(blockBehind(array), bytes);
        // `small` needs no such fill, as the constructor of the header has already cleared it.
        if (fill == Fill::Zeros) std::fill_n(array->real.data(), bytes, std::byte{});
    }
    array->count = array->stored = rows * columns;
    array->matrix = {rows, columns};
    return temporary(array);
}

/// An array that `createPlain` makes where `createShortMatrix`, which its callers try first,
/// makes none.
[[gnu::noinline]] kaArray* createGeneralPlain(Dimensions dims, ClassId id, Complexity complexity,
                                              Fill fill) {
    const bool complex = complexity == Complexity::Complex;
    if (!(complex ? isNumericClass(id) : isPlainClass(id))) {
        throw Vantrel::System::InternalException("There is no numeric array of that class.");
    }
    // Owned here until the end, so that the header is freed when the shape or the data fails.
    auto array = std::make_unique<kaArray>(id);
    // Sets `count`, which `allocate` is given below.
    array->setShape(dims);
    array->complex = complex;
    array->allocate(array->count, fill);
    return temporary(array.release());
}

/// Most arrays are short real matrices, which take the shortest way.
kaArray* createPlain(Dimensions dims, ClassId id, Complexity complexity, Fill fill) {
    // A class that is not plain takes the general way as well, which throws for it.
    if (dims.size() == 2 && complexity == Complexity::Real && isPlainClass(id)) {
        if (kaArray* array = createShortMatrix(dims[0], dims[1], id, fill)) return array;
    }
    return createGeneralPlain(dims, id, complexity, fill);
}

template <Element T>
kaArray* createScalar(T value) {
    auto array = std::make_unique<kaArray>(classIdOf<T>);
    array->count = array->stored = 1;
    array->matrix = {1, 1};
    // `real` stays empty, so `data()` points to `small`, where the value is built.
    new (array->small.data()) T(value);
    return temporary(array.release());
}

// A struct stores one pointer for each field of each element: a 2-by-3 struct with four fields has
// a `count` of 6 and 24 slots.
std::size_t storedPerElement(const kaArray* array) {
    return array->id == ClassId::Struct ? kaGetNumberOfFields(array) : 1;
}

/// A new block with shared-data copies of the arrays that a cell or struct holds.
Buffer copySlots(const kaArray& source, std::size_t bytes) {
    kaArray copy(ClassId::Cell);  // Owns the copies, in case one of them fails.
    // Slots not reached yet must be null: if a copy fails, the destructor of `copy` hands all of
    // them to `kaDestroyArray`, which skips null.
    copy.real = Buffer(bytes, Fill::Zeros);
    copy.stored = source.stored;
    std::ranges::transform(source.slots(), copy.slots().begin(), [](const kaArray* element) {
        return element ? std::make_unique<kaArray>(*element).release() : nullptr;
    });
    // The block leaves with its pointers, so the destructor of `copy` must find no slots.
    copy.stored = 0;
    return std::move(copy.real);
}

/// Whether all that the array holds lies in its own allocation, so that its destructor would
/// only give up the last reference to the block behind it, if any.
bool holdsOnlyItself(kaArray* array) noexcept {
    if (array->extras || array->attachment || array->holdsArrays()) return false;
    if (!array->real) return true;
    // The array may have moved on to another block since its creation, or another array may still
    // use this one; both need the longer way in `dispose`.
    return array->hasBlockBehind && array->real.data() == blockBehind(array)->bytes() &&
           !array->real.isShared();
}

// Gives the memory back in the way it was obtained: to the slab, or to the heap with the size of
// the whole allocation, which includes a block behind the header.
void dispose(kaArray* array) noexcept {
    if (array->placeInSlab != 0) return Slab::destroy(array);
    // Most arrays are short and plain: those go straight back to the heap.
    if (holdsOnlyItself(array)) {
        // The destructor is skipped here, which is right only while `holdsOnlyItself` rules out
        // each member that owns something else.
        return utFreeSmall(array, array->hasBlockBehind
                                      ? withBlockBehind(blockBehind(array)->capacity)
                                      : sizeof(kaArray));
    }
    // `delete` returns just the size of a header, so it serves only for headers allocated alone.
    if (!array->hasBlockBehind) return delete array;

    // Arrays that share the block keep the memory until the last of them is gone.
    Block* block = blockBehind(array);
    // Ends the header and gives up its own reference without freeing anything, so the count read
    // next is that of the other users.
    std::destroy_at(array);
    if (block->references == 0) return utFreeSmall(array, withBlockBehind(block->capacity));
    // From here on the last buffer to let go of the block frees the allocation, including the
    // place of the dead header.
    block->owner = Block::Owner::LastBuffer;
}

// A 0-by-0 array that all callers of `kaEmptyDouble` share; it lives as long as the program and is
// not theirs to destroy.
const kaArray emptyDouble(ClassId::Double);

}  // namespace

kaArray::kaArray(ClassId classId) noexcept
    : id(classId), elementSize(storedSizes[static_cast<std::size_t>(classId)]) {}

// Shares the block in `real`, even the pointers of a cell, and copies just the few bytes in
// `small`. The copy starts in no list. `placeInSlab` and `hasBlockBehind` are left at zero on
// purpose, since they describe the allocation of the other header; taking them over would make
// `dispose` free the wrong memory.
kaArray::kaArray(const kaArray& other)
    : Link(),
      id(other.id),
      elementSize(other.elementSize),
      complex(other.complex),
      sparse(other.sparse),
      count(other.count),
      stored(other.stored),
      matrix(other.matrix),
      real(other.real),
      small(other.small),
      extras(other.extras ? std::make_unique<Extras>(*other.extras) : nullptr),
      attachment(other.attachment) {}

kaArray::~kaArray() {
    // Arrays that share a block of pointers share the elements too, so the last holder alone
    // destroys them. `stored` must match the block at this point.
    if (holdsArrays() && !real.isShared()) std::ranges::for_each(slots(), kaDestroyArray);
}

Extras& kaArray::ensureExtras() {
    if (!extras) extras = std::make_unique<Extras>();
    return *extras;
}

void kaArray::setShape(Dimensions dims) {
    while (dims.size() > 2 && dims.back() == 1) dims = dims.first(dims.size() - 1);
    // Comes before any change, so dimensions that are refused leave the array as it was.
    const std::size_t elements = checkedElementCount(dims);
    const std::size_t rows = dims.empty() ? 1 : dims[0];
    // Dimensions of 2 by 3 by 4 give a `matrix` of {2, 12}. A missing dimension counts as 1, so an
    // empty list describes a scalar. The product cannot overflow, because `checkedElementCount`
    // has bounded it even where another dimension is zero.
    std::size_t columns = 1;
    for (std::size_t i = 1; i < dims.size(); ++i) columns *= dims[i];

    if (dims.size() > 2) {
        ensureExtras().dimensions = std::vector(dims.begin(), dims.end());
    } else if (extras) {
        // Drops the list of an earlier shape with more dimensions.
        extras->dimensions.clear();
    }
    count = elements;
    matrix = {rows, columns};
}

void kaArray::allocate(std::size_t elements, Fill fill) {
    const std::size_t bytes = utCheckedProduct(elements, elementSize);
    // Cells and structs get a buffer however small they are, because `slots()` looks in `real` and
    // not in `small`.
    if (bytes > small.size() || holdsArrays()) real = Buffer(bytes, fill);
    if (complex) ensureExtras().imaginary = Buffer(bytes, fill);
    stored = elements;
}

// Keeps the present bytes even when fewer elements are asked for, and leaves any added room
// unfilled. The imaginary part is up to the caller.
void kaArray::makeWritable(std::size_t elements) {
    const std::size_t needed = std::max(utCheckedProduct(elements, elementSize), byteCount());
    if (holdsArrays() && real.isShared()) {
        // Copying the bare pointers would give each element two owners, so the elements are copied
        // as arrays that share their data.
        real = copySlots(*this, needed);
    } else if (real || holdsArrays()) {
        real.makeWritable(byteCount(), needed);
    } else if (needed > small.size()) {
        // The data has outgrown the header. `small` is still intact while `data()` already points
        // to the new buffer.
        real = Buffer(needed, Fill::None);
        std::copy_n(small.data(), byteCount(), real.data());
    }
}

ArrayPtr korvex::ka::createHeader(ClassId id, Dimensions dims) {
    // The pointer takes the header over before `setShape` can raise an error.
    ArrayPtr array(std::make_unique<kaArray>(id).release());
    array.get()->setShape(dims);
    return array;
}

std::size_t korvex::ka::checkedElementCount(Dimensions dims) {
    std::size_t product = 1;
    bool empty = false;
    for (const std::size_t size : dims) {
        empty |= size == 0;
        // Zeros are left out of the product, not allowed to hide the rest: 0 by 2^30 by 2^30 is
        // refused although it has no elements. `setShape` relies on this when it multiplies the
        // columns.
        if (size != 0 &&
            (__builtin_mul_overflow(product, size, &product) || product > maxElements)) {
            kaErrMsg(HostMessage::OutOfMemory);
        }
    }
    return empty ? 0 : product;
}

std::size_t kaGetMaxNumberOfElements() noexcept {
    return maxElements;
}

void kaSetArrayScope(kaArray* array, ArrayScope scope) noexcept {
    // The links in the header serve one list at a time; with any scope but `Temporary` the array
    // ends up in none.
    array->unlink();
    if (scope == ArrayScope::Temporary) Temporaries::addArray(*array);
}

void kaDestroyArray(kaArray* array) noexcept {
    if (!array) return;
    array->unlink();
    // Plain arrays hold no others, so they need neither the depth count nor the waiting list.
    if (isPlainClass(array->id)) return dispose(array);

    // Cells, objects and handles destroy the arrays in them, to any depth. Past a few levels those
    // wait in a list for the outermost call, so that the stack stays short.
    constexpr int maxDepth = 32;
    static int depth = 0;
    // Points to itself while empty. An array can wait here without new memory, because it was
    // unlinked above and its own links are free.
    static Link waiting{&waiting, &waiting};
    if (depth == maxDepth) return array->insertAfter(waiting);

    ++depth;
    dispose(array);
    // Only the outermost call empties the list. Each call in the loop unlinks its array first and
    // runs one level down, so arrays nested deeper can join the list meanwhile, and the loop goes
    // on until none is left.
    while (depth == 1 && waiting.next != &waiting) {
        kaDestroyArray(static_cast<kaArray*>(waiting.next));
    }
    --depth;
}

kaArray* kaCreateNumericArray(Dimensions dims, ClassId id, Complexity complexity) {
    return createPlain(dims, id, complexity, Fill::Zeros);
}

kaArray* kaCreateNumericMatrix(std::size_t rows, std::size_t columns, ClassId id,
                               Complexity complexity) {
    return kaCreateNumericArray({rows, columns}, id, complexity);
}

// The contents are unspecified, so the caller must write each element before reading it.
kaArray* kaCreateUninitNumericArray(Dimensions dims, ClassId id, Complexity complexity) {
    return createPlain(dims, id, complexity, Fill::None);
}

// Takes the two ways of `createPlain` directly, as class and shape are known. At two bytes a
// character, 16 fit in the header and 256 behind it.
kaNewCharRow kaCreateUninitCharRow(std::size_t length) {
    kaArray* row = createShortMatrix(1, length, ClassId::Char, Fill::None);
    if (!row) row = createGeneralPlain({1, length}, ClassId::Char, Complexity::Real, Fill::None);
    return {row, reinterpret_cast<char16_t*>(row->data())};
}

kaArray* kaCreateDoubleMatrix(std::size_t rows, std::size_t columns, Complexity complexity) {
    return kaCreateNumericArray({rows, columns}, ClassId::Double, complexity);
}

kaArray* kaCreateLogicalArray(Dimensions dims) {
    return kaCreateNumericArray(dims, ClassId::Logical);
}

kaArray* kaCreateCharArray(Dimensions dims) {
    return kaCreateNumericArray(dims, ClassId::Char);
}

kaArray* kaCreateDoubleScalar(double value) {
    return createScalar(value);
}

kaArray* kaCreateLogicalScalar(bool value) {
    return createScalar(value);
}

kaArray* kaCreateArrayLike(const kaArray* model, Dimensions dims) {
    if (model->elementSize == 0) raiseWrongKind(model, "an array of elements");
    ArrayPtr owner = createHeader(model->id, dims);
    kaArray* array = owner.get();
    array->complex = model->complex;
    // The field names of a struct are shared with the model, not copied.
    array->attachment = model->attachment;
    // Slots of a cell or struct start as null. The result is full even when the model is sparse,
    // since that flag is not taken over.
    array->allocate(utCheckedProduct(array->count, storedPerElement(model)), Fill::Zeros);
    return owner.release();
}

kaArray* kaCreateSharedDataCopy(const kaArray* array) {
    return temporary(std::make_unique<kaArray>(*array).release());
}

const kaArray* kaEmptyDouble() noexcept {
    return &emptyDouble;
}

void kaSetDimensions(kaArray* array, Dimensions dims) {
    const std::size_t elements = checkedElementCount(dims);
    if (array->sparse) raiseWrongKind(array, "a full array");
    // With the same number of elements the data stays untouched, and shared if it was.
    if (array->elementSize == 0 || elements == array->count) return array->setShape(dims);

    // Everything that can fail comes first.
    const std::size_t stored = utCheckedProduct(elements, storedPerElement(array));
    const std::size_t oldBytes = array->byteCount();
    const std::size_t newBytes = utCheckedProduct(stored, array->elementSize);
    const bool grows = newBytes > oldBytes;
    // Cells and structs need a block of their own even to shrink, because the elements cut off are
    // destroyed below and another array may still hold them. Plain data can stay shared then.
    if (grows || array->holdsArrays()) array->makeWritable(stored);
    if (grows && array->complex) array->extras->imaginary.makeWritable(oldBytes, newBytes);
    array->setShape(dims);

    if (grows) {
        // Growing from 2 by 3 to 3 by 3 doubles clears the last 24 of 72 bytes. The old values
        // keep their order in memory, not their row and column. For cells, these zeros are null
        // slots.
        std::fill_n(array->data() + oldBytes, newBytes - oldBytes, std::byte{});
        if (array->complex) {
            std::fill_n(array->extras->imaginary.data() + oldBytes, newBytes - oldBytes,
                        std::byte{});
        }
    } else {
        if (array->holdsArrays()) {
            std::ranges::for_each(array->slots().subspan(stored), kaDestroyArray);
        }
        array->real.trim(newBytes);
    }
    // Set last, since `slots()` above must still span the old elements to find those cut off.
    array->stored = stored;
}

// Hands the block over to the array. It must be one that `Block::of` can find a header for; null
// will do for a shape without elements. When a check fails, neither the array nor the block has
// been touched.
void kaSetData(kaArray* array, void* block, Dimensions dims) {
    if (!isPlainClass(array->id) || array->complex || array->sparse) {
        raiseWrongKind(array, "a full, real array");
    }
    const std::size_t bytes = utCheckedProduct(checkedElementCount(dims), array->elementSize);
    if (bytes > (block ? Block::of(block)->capacity : 0)) {
        throw Vantrel::System::InternalException("The block is too small for the array.");
    }
    array->setShape(dims);
    array->stored = array->count;
    array->real = Buffer::adopt(block);
    array->real.trim(bytes);
}

VariableKind kaGetVariableKind(const kaArray* array) noexcept {
    return array->variableKind;
}

void kaSetVariableKind(kaArray* array, VariableKind kind) noexcept {
    array->variableKind = kind;
}
