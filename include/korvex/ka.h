// The host's arrays, and the errors and warnings of a gateway call.
//
// An array is a small header over shared, copy-on-write data: column-major, with a separate
// imaginary part, UTF-16 text, and compressed columns when it is sparse. At any time it has
// exactly one owner:
//
//   - the running gateway call, which frees it when the call ends, also by an error, unless it is
//     stored in `plhs`. Every `kaArray*` that a function creates and returns starts out so;
//   - an `ArrayPtr`, which may outlive the call;
//   - the cell or struct that it was stored in.
//
// A `const kaArray*` is only lent, and is valid until its owner changes. No function takes a null
// array unless it says so. Whatever allocates raises `HostMessage::OutOfMemory` when it cannot,
// and then changes nothing. A query that has no answer raises an error.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "korvex/elements.h"
#include "korvex/exceptions.h"
#include "korvex/ut.h"

struct kaArray;

/// The form of every builtin: the number of outputs asked for, room for at least one (all null at
/// first), the number of inputs, and the inputs.
using GatewayFunction = void(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]);
using GatewayHandler = GatewayFunction*;

/// What a library of builtins hands to the host.
struct KLFcnTable {
    static constexpr std::uint64_t hostSignature = 0x4b4c4654;  // "KLFT"
    static constexpr std::uint64_t hostRevision = 1;
    /// The number of handlers. Library and host are built with it, and the host refuses a library
    /// whose table has another count.
    static constexpr std::size_t slotCount = 155;

    const GatewayHandler* handlers;
    std::uint64_t signature;
    std::uint64_t revision;
    std::uint64_t count;
};

// ---- Ownership ----------------------------------------------------------------------------------

enum class ArrayScope { Persistent, Temporary };

/// Takes an array off the running call's list of temporaries, or puts it back on.
void kaSetArrayScope(kaArray* array, ArrayScope scope) noexcept;
/// Null is ignored. Nesting of any depth is destroyed on a bounded stack.
void kaDestroyArray(kaArray* array) noexcept;

/// The sole owner of an array, or of none. Lends it wherever a `const kaArray*` is wanted.
class ArrayPtr {
public:
    ArrayPtr() = default;
    ArrayPtr(std::nullptr_t) noexcept {}
    explicit ArrayPtr(kaArray* array) noexcept : array_(array) {
        if (array_) kaSetArrayScope(array_, ArrayScope::Persistent);
    }
    ArrayPtr(ArrayPtr&& other) noexcept : array_(std::exchange(other.array_, nullptr)) {}
    ArrayPtr& operator=(ArrayPtr other) noexcept {
        std::swap(array_, other.array_);
        return *this;
    }
    ~ArrayPtr() {
        if (array_) kaDestroyArray(array_);
    }

    kaArray* get() const noexcept { return array_; }
    operator const kaArray*() const noexcept { return array_; }

    void reset(kaArray* array = nullptr) noexcept { *this = ArrayPtr(array); }

    /// Hands the array back to the running call, to be stored in `plhs` or in a container.
    [[nodiscard]] kaArray* release() noexcept {
        if (array_) kaSetArrayScope(array_, ArrayScope::Temporary);
        return std::exchange(array_, nullptr);
    }

private:
    kaArray* array_ = nullptr;
};

/// Blocks that an array can adopt with `kaSetData`. Until then they belong to the running call,
/// like its temporary arrays. `kaRealloc` and `kaFree` take null.
[[nodiscard]] void* kaMalloc(std::size_t bytes);
[[nodiscard]] void* kaRealloc(void* block, std::size_t bytes);
void kaFree(void* block) noexcept;

// ---- Creation -----------------------------------------------------------------------------------

/// A view of dimensions; write `{rows, columns}` in a call. An array has at least two, and never
/// a trailing 1 after those.
struct Dimensions : std::span<const std::size_t> {
    using span::span;
    Dimensions(std::span<const std::size_t> sizes) : span(sizes) {}
    Dimensions(std::initializer_list<std::size_t> sizes) : span(sizes.begin(), sizes.size()) {}
};

enum class Complexity : bool { Real, Complex };

/// Zero-filled arrays of any plain class, logical and char included.
kaArray* kaCreateNumericArray(Dimensions dims, ClassId id, Complexity = Complexity::Real);
kaArray* kaCreateNumericMatrix(std::size_t rows, std::size_t columns, ClassId id,
                               Complexity = Complexity::Real);
/// For a caller that writes every element.
kaArray* kaCreateUninitNumericArray(Dimensions dims, ClassId id, Complexity = Complexity::Real);
/// A char row of `length` units for the caller to write, with those units: what
/// `kaCreateUninitNumericArray({1, length}, ClassId::Char)` makes, in one call, for texts made at
/// a high rate.
struct kaNewCharRow {
    kaArray* array;
    char16_t* units;
};
kaNewCharRow kaCreateUninitCharRow(std::size_t length);

kaArray* kaCreateDoubleMatrix(std::size_t rows, std::size_t columns, Complexity = Complexity::Real);
kaArray* kaCreateLogicalArray(Dimensions dims);
kaArray* kaCreateCharArray(Dimensions dims);
kaArray* kaCreateDoubleScalar(double value);
kaArray* kaCreateLogicalScalar(bool value);

/// A row of text from UTF-8 or UTF-16. The empty text gives 0-by-0.
kaArray* kaCreateString(std::string_view text);
kaArray* kaCreateString_UTF16(std::u16string_view text);
/// The same from bytes in the character set that `AutoRestoreUnicodeConverterName` selected.
kaArray* kaCreateStringFromNChars(std::string_view bytes);

/// Does what `kaCreateString` does, for very many texts that will live and die together, as those
/// of one cell do: it takes their memory from the heap in large blocks.
class kaStringFactory {
public:
    kaArray* create(std::string_view text);

private:
    friend class kaTextColumn;
    /// A row with room for `length` units, on no list of temporaries.
    kaArray* createRow(std::size_t length);

    std::size_t created_ = 0;
    std::shared_ptr<void> slab_;
};

/// Gathers very many texts as the rows of an n-by-1 cell. They are made as `kaStringFactory` makes
/// them, and go straight into the cell without a stop among the running call's temporaries.
class kaTextColumn {
public:
    kaTextColumn() = default;
    kaTextColumn(const kaTextColumn&) = delete;
    kaTextColumn& operator=(const kaTextColumn&) = delete;
    ~kaTextColumn();

    std::size_t size() const noexcept { return size_; }
    void append(std::string_view text);
    /// Destroys the last text, which must be there.
    void dropLast() noexcept;
    /// The cell of the texts, in order; the column is left empty.
    kaArray* take();

private:
    kaStringFactory strings_;
    /// A block of `kaMalloc`, which the cell takes over.
    kaArray** rows_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

/// Every element or field starts out unset. Field names must differ and are not checked further.
kaArray* kaCreateCellArray(Dimensions dims);
kaArray* kaCreateCellMatrix(std::size_t rows, std::size_t columns);
kaArray* kaCreateStructArray(Dimensions dims, std::vector<std::string> fieldNames);
kaArray* kaCreateStructMatrix(std::size_t rows, std::size_t columns,
                              std::vector<std::string> fieldNames);

/// A full array of zeros or unset elements with the class, complexity and fields of `model`,
/// which is no function handle and no object.
kaArray* kaCreateArrayLike(const kaArray* model, Dimensions dims);

/// An equal array that shares the data until either is written to. It carries no variable marks.
kaArray* kaCreateSharedDataCopy(const kaArray* array);

/// A 0-by-0 double that lives for ever: what an unset element or field reads as.
const kaArray* kaEmptyDouble() noexcept;
inline const kaArray* kaOrEmpty(const kaArray* arrayOrNull) noexcept {
    return arrayOrNull ? arrayOrNull : kaEmptyDouble();
}

// ---- Class and shape ----------------------------------------------------------------------------

ClassId kaGetClassID(const kaArray* array) noexcept;
/// "double", "function_handle"; for an object, the full name of its class.
std::string kaGetClassName(const kaArray* array);
const char* kaClassIdToName(ClassId id) noexcept;
/// The built-in class of that name; `ClassId::Unknown` when there is none.
ClassId kaClassIdFromName(std::string_view name) noexcept;
/// Whether `name` is the array's class, a base of it, or its kind: "numeric", "float", "integer".
bool kaIsA(const kaArray* array, std::string_view name);

// clang-format off
inline bool kaIsCell(const kaArray* a) noexcept { return kaGetClassID(a) == ClassId::Cell; }
inline bool kaIsStruct(const kaArray* a) noexcept { return kaGetClassID(a) == ClassId::Struct; }
inline bool kaIsLogical(const kaArray* a) noexcept { return kaGetClassID(a) == ClassId::Logical; }
inline bool kaIsChar(const kaArray* a) noexcept { return kaGetClassID(a) == ClassId::Char; }
inline bool kaIsDouble(const kaArray* a) noexcept { return kaGetClassID(a) == ClassId::Double; }
inline bool kaIsObject(const kaArray* a) noexcept { return kaGetClassID(a) == ClassId::Object; }
inline bool kaIsNumeric(const kaArray* a) noexcept { return isNumericClass(kaGetClassID(a)); }
inline bool kaIsPlain(const kaArray* a) noexcept { return isPlainClass(kaGetClassID(a)); }
inline bool kaIsContainer(const kaArray* a) noexcept { return kaIsCell(a) || kaIsStruct(a); }
// clang-format on
inline bool kaIsFunctionHandle(const kaArray* array) noexcept {
    return kaGetClassID(array) == ClassId::FunctionHandle;
}
bool kaIsComplex(const kaArray* array) noexcept;
bool kaIsSparse(const kaArray* array) noexcept;

Dimensions kaGetDimensions(const kaArray* array) noexcept;
std::size_t kaGetNumberOfDimensions(const kaArray* array) noexcept;
std::size_t kaGetNumberOfElements(const kaArray* array) noexcept;
std::size_t kaGetM(const kaArray* array) noexcept;
/// The product of all dimensions but the first.
std::size_t kaGetN(const kaArray* array) noexcept;
/// The limit, 2^48 - 1, on any dimension and on the product of those that are not zero.
std::size_t kaGetMaxNumberOfElements() noexcept;

inline bool kaIsEmpty(const kaArray* array) noexcept {
    return kaGetNumberOfElements(array) == 0;
}
inline bool kaIsScalar(const kaArray* array) noexcept {
    return kaGetNumberOfElements(array) == 1;
}
/// The largest dimension; 0 for an empty array.
inline std::size_t kaGetLength(const kaArray* array) noexcept {
    return kaIsEmpty(array) ? 0 : std::ranges::max(kaGetDimensions(array));
}
inline bool kaIsRow(const kaArray* array) noexcept {
    return kaGetNumberOfDimensions(array) == 2 && kaGetM(array) == 1;
}
/// Two-dimensional, with one row or one column.
bool kaIsVector2D(const kaArray* array) noexcept;
/// A char array that is one row, or 0-by-0.
bool kaIsCharVector(const kaArray* array) noexcept;
bool kaHaveSameDimensions(const kaArray* a, const kaArray* b) noexcept;

/// The bytes of data that the array and everything in it hold; unknown for an object.
std::optional<std::size_t> kaGetNumberOfBytes(const kaArray* array);

/// Gives a full array other dimensions. The elements keep their places in storage order: those
/// past the new end are dropped, and new ones are zero or unset. Growing again and again takes
/// amortised constant time an element. Views of the elements become invalid.
void kaSetDimensions(kaArray* array, Dimensions dims);

// ---- Elements of the plain classes --------------------------------------------------------------

enum class ComplexPart : bool { Real, Imaginary };

/// The stored elements as bytes: of a sparse array only those it stores, and none for the
/// imaginary part of a real array. Raises an error unless the array's class is `expected`.
std::span<const std::byte> kaGetData(const kaArray* array, ClassId expected,
                                     ComplexPart part = ComplexPart::Real);
/// The same for writing: data that is shared is copied first.
std::span<std::byte> kaGetWritableData(kaArray* array, ClassId expected,
                                       ComplexPart part = ComplexPart::Real);

template <Element T>
std::span<const T> kaElements(const kaArray* array, ComplexPart part = ComplexPart::Real) {
    const auto bytes = kaGetData(array, classIdOf<T>, part);
    return {reinterpret_cast<const T*>(bytes.data()), bytes.size() / sizeof(T)};
}

template <Element T>
std::span<T> kaWritableElements(kaArray* array, ComplexPart part = ComplexPart::Real) {
    const auto bytes = kaGetWritableData(array, classIdOf<T>, part);
    return {reinterpret_cast<T*>(bytes.data()), bytes.size() / sizeof(T)};
}

template <Element T>
kaArray* kaCreateScalar(T value) {
    kaArray* scalar = kaCreateUninitNumericArray({1, 1}, classIdOf<T>);
    kaWritableElements<T>(scalar)[0] = value;
    return scalar;
}

/// The real part of the first element of a plain array, full or sparse.
double kaGetScalar(const kaArray* array);
/// The same for a double array of exactly one element, in one call; `fallback` for any other
/// array. The answer comes back in a register, with nothing to unpack.
double kaGetDoubleScalarOr(const kaArray* array, double fallback);
/// The same, truncated toward zero and saturated; NaN gives 0.
std::int32_t kaGetScalarInt(const kaArray* array);
/// A real numeric scalar that is a whole number.
bool kaIsIntScalar(const kaArray* array);
bool kaIsLogicalScalarTrue(const kaArray* array);

/// A full, real, plain array adopts a block of `kaMalloc` that holds the elements of `dims`.
void kaSetData(kaArray* array, void* block, Dimensions dims);
/// Gives a real numeric array an imaginary part of zeros.
void kaMakeComplex(kaArray* array);
void kaFreeImagIfZero(kaArray* array);

/// Copies `count` elements between two full arrays of one class: plain, cell, or struct with the
/// same fields in the same order. A complex source makes the target complex.
void kaCopyElements(kaArray* target, std::size_t targetIndex, const kaArray* source,
                    std::size_t sourceIndex, std::size_t count = 1);
/// A short cut for loops: stores a real scalar in a real matrix of its class, if that takes no
/// more than an assignment. False when nothing was done.
bool kaTrySetElement(kaArray* target, std::size_t index, const kaArray* scalar) noexcept;

// ---- Text ---------------------------------------------------------------------------------------

/// All characters of a char array in storage order. Raises `HostMessage::StringExpected`.
std::u16string_view kaGetChars(const kaArray* array);
/// The same as UTF-8.
std::string kaArrayToStdString(const kaArray* array);
/// The text as C would see it, up to the first NUL; nothing when the array is null or not char.
std::optional<std::string> kaArray2String(const kaArray* arrayOrNull);

struct BoundedText {
    std::string text;
    bool fits;  ///< The array is char and its text was not cut.
};

/// What a C buffer of `bufferSize` bytes would hold of the text; empty when the array is not char.
BoundedText kaGetString(const kaArray* array, std::size_t bufferSize);

/// A uint8 vector, oriented as the text is, in the character set that is selected.
kaArray* kaArrayToByteChars(const kaArray* array);

// ---- Cells and structs --------------------------------------------------------------------------
// The getters give null for what is unset. The setters take over `value`, which may be null, and
// destroy what was there. An index out of range raises an error.

std::span<const kaArray* const> kaGetCells(const kaArray* cell);
const kaArray* kaGetCell(const kaArray* cell, std::size_t index);
void kaSetCell(kaArray* cell, std::size_t index, kaArray* value);
/// An element to change in place; it still belongs to the cell.
kaArray* kaGetWritableCell(kaArray* cell, std::size_t index);

const std::vector<std::string>& kaGetFieldNames(const kaArray* record);
inline std::size_t kaGetNumberOfFields(const kaArray* record) {
    return kaGetFieldNames(record).size();
}
/// Nothing when there is no such field, or the array is no struct.
std::optional<std::size_t> kaGetFieldNumber(const kaArray* record, std::string_view name);
/// Returns the field's number. A field that exists already stays as it is.
std::size_t kaAddFieldToStruct(kaArray* record, std::string_view name);

const kaArray* kaGetFieldByNumber(const kaArray* record, std::size_t index, std::size_t field);
void kaSetFieldByNumber(kaArray* record, std::size_t index, std::size_t field, kaArray* value);
kaArray* kaGetWritableField(kaArray* record, std::size_t index, std::size_t field);
/// Null also when there is no such field.
const kaArray* kaGetField(const kaArray* record, std::size_t index, std::string_view name);
/// Adds the field when there is none.
void kaSetField(kaArray* record, std::size_t index, std::string_view name, kaArray* value);

// ---- Sparse arrays ------------------------------------------------------------------------------

/// A double or logical matrix with `stored` elements, all zero. The caller fills in the indices.
kaArray* kaCreateSparse(std::size_t rows, std::size_t columns, std::size_t stored, ClassId id,
                        Complexity = Complexity::Real);

/// The row of each stored element, ascending within a column.
std::span<const std::size_t> kaGetIr(const kaArray* sparse);
std::span<std::size_t> kaGetWritableIr(kaArray* sparse);
/// Where each column's stored elements begin, and after the last, their number.
std::span<const std::size_t> kaGetJc(const kaArray* sparse);
std::span<std::size_t> kaGetWritableJc(kaArray* sparse);
/// The number of stored elements: all of a full array.
std::size_t kaGetNumNonZeroEl(const kaArray* array) noexcept;

/// These give a shared-data copy of an array that has the form already.
kaArray* kaCreateFullCopy(const kaArray* array);
kaArray* kaCreateSparseCopy(const kaArray* array);

// ---- Conversion ---------------------------------------------------------------------------------

/// A new array of the plain class `id`, by the rules of `convertElement`. A sparse array stays
/// sparse as double or logical and becomes full otherwise. Null when there is no conversion: the
/// array is not plain, is complex for a class that is not numeric, or holds a NaN for logical.
kaArray* kaCreateConvertedCopy(const kaArray* array, ClassId id);
/// The same, but raises the host's conversion error in place of null. The result is always a new
/// array, a shared-data copy when the class is `id` already.
kaArray* kaMustBe(const kaArray* array, ClassId id);
/// The same for a full double array.
inline ArrayPtr kaFullDoubles(const kaArray* array) {
    ArrayPtr doubles(kaMustBe(array, ClassId::Double));
    return kaIsSparse(doubles) ? ArrayPtr(kaCreateFullCopy(doubles)) : std::move(doubles);
}
/// Whether a double or single array holds a NaN, in either part.
bool kaHoldsNaN(const kaArray* array);
/// A complex array from a real part and an imaginary part or null; a scalar fits any size.
kaArray* kaMustBeComplex(const kaArray* real, const kaArray* imaginaryOrNull);
/// Converts `count` elements between plain classes. The buffers are aligned and do not overlap.
void kaConvertBufferToType(void* target, ClassId targetId, const void* source, ClassId sourceId,
                           std::size_t count);

// ---- Function handles and objects ---------------------------------------------------------------
// Each is a 1-by-1 array that shares one record with all its copies.

class kaFunctionHandle {
public:
    virtual ~kaFunctionHandle() = default;

    /// Calls the function by the gateway convention; the outputs belong to the running call. All
    /// `nlhs` outputs are set, or an error is raised; with `nlhs` 0, `plhs[0]` may stay null.
    virtual void invoke(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) const = 0;
    /// "strtrim", or "@(x) x + 1".
    virtual std::string text() const = 0;
    /// The struct that `functions` answers with.
    virtual kaArray* describe() const = 0;
};

kaArray* kaCreateFunctionHandle(std::shared_ptr<const kaFunctionHandle> record);
const kaFunctionHandle& kaGetFunctionHandle(const kaArray* handle);
/// A handle to the function of that name, as the running code sees it. The name is never parsed.
kaArray* kaFunctionHandleFromString(std::string_view name);
std::string kaFunctionHandleToString(const kaArray* handle);
kaArray* kaFunctionHandleToStruc(const kaArray* handle);
/// Clears the outputs and invokes the handle. Every error leaves as a `KExceptionEnvelope`.
void kaInvokeFunctionHandle(const kaArray* handle, int nlhs, kaArray* plhs[], int nrhs,
                            const kaArray* prhs[]);

class kaObject {
public:
    virtual ~kaObject() = default;

    /// With its package, as in "containers.Map".
    virtual std::string className() const = 0;
    virtual bool isA(std::string_view name) const { return name == className(); }
    /// Prints the object to the command window; `self` is an array that holds it.
    virtual void display(const kaArray* self) const = 0;
};

kaArray* kaCreateObject(std::shared_ptr<kaObject> object);
kaObject& kaGetObject(const kaArray* object);

// ---- Variables ----------------------------------------------------------------------------------

/// The mark on the array that a workspace holds as a variable; `Local` on any other.
enum class VariableKind : std::uint8_t { Local, Global, Persistent };

VariableKind kaGetVariableKind(const kaArray* array) noexcept;
void kaSetVariableKind(kaArray* array, VariableKind kind) noexcept;

// ---- Errors and warnings ------------------------------------------------------------------------

[[noreturn]] void kaErrMsg(HostMessage message);
[[noreturn]] void kaErrMsgIdAndTxt(const char* identifier, const char* format, ...)
    KORVEX_PRINTF(2);
/// The message is taken as it stands.
[[noreturn]] void kaSimpleErrMsgIdAndTxt(std::string_view identifier, std::string_view message);
/// Returns, unless the user made this warning an error.
void kaWarningMsgIdAndTxt(const char* identifier, const char* format, ...) KORVEX_PRINTF(2);

/// A column of `count` structs with the fields "file", "name" and "line", all unset.
kaArray* kaCreateStackStruct(std::size_t count);

struct LastError {
    std::string identifier;
    std::string message;
    ArrayPtr stack;  ///< May be null.
};

const LastError& kaGetLastErrIdAndMsgAndStack() noexcept;
void kaSetLastErrIdAndMsgAndStack(std::string_view identifier, std::string_view message,
                                  const kaArray* stackOrNull);
/// Keeps the stack.
void kaSetLastErrIdAndMsg(std::string_view identifier, std::string_view message);

/// Whether raising an error makes it the last error. `Trapped` does, and says that the library
/// means to catch it. K's `try` records what it catches in any mode.
enum class ErrorMode { Trapped = -1, Unrecorded = 0, Normal = 1 };

ErrorMode kaGetErrorMode() noexcept;
void kaSetErrorMode(ErrorMode mode) noexcept;

class ErrorModeScope {
public:
    explicit ErrorModeScope(ErrorMode mode) noexcept { kaSetErrorMode(mode); }
    ErrorModeScope(const ErrorModeScope&) = delete;
    ~ErrorModeScope() { kaSetErrorMode(saved_); }

private:
    ErrorMode saved_ = kaGetErrorMode();
};

namespace Vantrel::KException {

/// An error with the call stack at which it arose: what the error functions above throw, and what
/// any other `IUserException` becomes when it leaves a gateway call.
class KExceptionEnvelope : public System::IUserException {
public:
    /// Without a stack, these take that of the running K functions.
    KExceptionEnvelope(std::string identifier, std::string message,
                       const kaArray* stackOrNull = nullptr);
    KExceptionEnvelope(const System::IUserException& error, const kaArray* stackOrNull);

    std::string functionName() const override { return functionName_; }
    /// May be null.
    const kaArray* stack() const noexcept { return stack_ ? stack_->get() : nullptr; }
    /// The text for the command window: the message, after the name of its function if it has one.
    /// With `hyperlinks`, that name links to the line that called it.
    std::string GetErrorMessage(bool hyperlinks) const;

    /// Makes this the last error.
    void record() const;
    /// Records the error, unless the mode is `Unrecorded`, and throws a copy.
    [[noreturn]] void DoThrow() const;

private:
    std::string functionName_;
    std::shared_ptr<const ArrayPtr> stack_;
};

}  // namespace Vantrel::KException
