// Reading and writing the elements of plain arrays.
#include <algorithm>
#include <cstring>

#include "ka/array.h"

using namespace korvex::ka;

namespace {

[[noreturn, gnu::cold]] void raiseWrongClass(const kaArray* array, ClassId expected) {
    raiseWrongKind(array, array->id != expected ? kaClassIdToName(expected) : "numbers or text");
}

void checkClass(const kaArray* array, ClassId expected) {
    if (array->id != expected || !isPlainClass(expected)) [[unlikely]] {
        raiseWrongClass(array, expected);
    }
}

// The common cases of the calls below need nothing of these, and so no frame of their own.

/// The data of an array whose elements are shared, or its imaginary part, made its own.
[[gnu::noinline]] std::span<std::byte> ownData(kaArray* array, ComplexPart part) {
    const std::size_t bytes = array->byteCount();
    if (part == ComplexPart::Real) {
        array->makeWritable(0);
        return {array->data(), bytes};
    }
    if (!array->complex) return {};
    array->extras->imaginary.makeWritable(bytes, bytes);
    return {array->extras->imaginary.data(), bytes};
}

[[gnu::noinline]] double scalarOfAnyClass(const kaArray* array) {
    if (!isPlainClass(array->id) || array->count == 0) raiseWrongKind(array, "a number");
    if (array->sparse && (kaGetJc(array)[1] == 0 || kaGetIr(array)[0] != 0)) return 0;
    return visitElementType(array->id, [array]<class T>(T) {
        return static_cast<double>(*reinterpret_cast<const T*>(array->data()));
    });
}

void copyHeldArrays(kaArray* target, std::size_t targetIndex, const kaArray* source,
                    std::size_t sourceIndex, std::size_t count) {
    const std::size_t width = kaIsStruct(source) ? kaGetNumberOfFields(source) : 1;
    if (kaIsStruct(target) && kaGetNumberOfFields(target) != width) {
        raiseWrongKind(source, "a struct with the same fields");
    }
    // Holding on to the source's data keeps it whole, even if it is, or lies in, the target.
    const kaArray held(*source);
    target->makeWritable(0);
    const auto from = held.slots().subspan(sourceIndex * width, count * width);
    const auto to = target->slots().subspan(targetIndex * width, count * width);
    for (std::size_t i = 0; i < from.size(); ++i) {
        kaArray* copy = from[i] ? std::make_unique<kaArray>(*from[i]).release() : nullptr;
        kaDestroyArray(std::exchange(to[i], copy));
    }
}

void copyImaginaryBytes(kaArray* target, std::size_t targetOffset, const kaArray* source,
                        std::size_t sourceOffset, std::size_t bytes) {
    kaMakeComplex(target);
    std::byte* to = &kaGetWritableData(target, target->id, ComplexPart::Imaginary)[targetOffset];
    if (source->complex) {
        std::memmove(to, source->extras->imaginary.data() + sourceOffset, bytes);
    } else {
        std::memset(to, 0, bytes);
    }
}

}  // namespace

std::span<const std::byte> kaGetData(const kaArray* array, ClassId expected, ComplexPart part) {
    checkClass(array, expected);
    if (part == ComplexPart::Real) return {array->data(), array->byteCount()};
    if (!array->complex) return {};
    return {array->extras->imaginary.data(), array->byteCount()};
}

std::span<std::byte> kaGetWritableData(kaArray* array, ClassId expected, ComplexPart part) {
    checkClass(array, expected);
    if (part == ComplexPart::Real && !array->real.isShared()) {
        return {array->data(), array->byteCount()};
    }
    return ownData(array, part);
}

double kaGetScalar(const kaArray* array) {
    if (array->id == ClassId::Double && array->stored != 0 && !array->sparse) {
        return *reinterpret_cast<const double*>(array->data());
    }
    return scalarOfAnyClass(array);
}

double kaGetDoubleScalarOr(const kaArray* array, double fallback) {
    if (array->id != ClassId::Double || array->count != 1) return fallback;
    return kaGetScalar(array);
}

std::int32_t kaGetScalarInt(const kaArray* array) {
    return convertElement<std::int32_t>(std::trunc(kaGetScalar(array)));
}

bool kaIsIntScalar(const kaArray* array) {
    if (!isNumericClass(array->id) || array->complex || array->count != 1) return false;
    const double value = kaGetScalar(array);
    return std::isfinite(value) && value == std::trunc(value);
}

bool kaIsLogicalScalarTrue(const kaArray* array) {
    return array->id == ClassId::Logical && array->count == 1 && kaGetScalar(array) != 0;
}

void kaMakeComplex(kaArray* array) {
    if (array->complex) return;
    if (!isNumericClass(array->id)) raiseWrongKind(array, "a numeric array");
    array->ensureExtras().imaginary = Buffer(array->byteCount(), Fill::Zeros);
    array->complex = true;
}

void kaFreeImagIfZero(kaArray* array) {
    if (!array->complex) return;
    const bool allZero = visitElementType(array->id, [array]<class T>(T zero) {
        return std::ranges::all_of(kaElements<T>(array, ComplexPart::Imaginary),
                                   [zero](T value) { return value == zero; });
    });
    if (!allZero) return;
    array->extras->imaginary = {};
    array->complex = false;
}

void kaCopyElements(kaArray* target, std::size_t targetIndex, const kaArray* source,
                    std::size_t sourceIndex, std::size_t count) {
    if (source->id != target->id) raiseWrongKind(source, kaClassIdToName(target->id));
    if (source->sparse || target->sparse) {
        raiseWrongKind(source->sparse ? source : target, "a full array");
    }
    checkRange(target, targetIndex, count);
    checkRange(source, sourceIndex, count);
    if (count == 0) return;
    if (target->holdsArrays()) {
        return copyHeldArrays(target, targetIndex, source, sourceIndex, count);
    }
    if (!isPlainClass(target->id)) raiseWrongKind(target, "an array of elements");

    const std::size_t size = target->elementSize;
    if (target->real.isShared()) target->makeWritable(0);
    if (source->complex || target->complex) {
        copyImaginaryBytes(target, targetIndex * size, source, sourceIndex * size, count * size);
    }
    std::memmove(target->data() + targetIndex * size, source->data() + sourceIndex * size,
                 count * size);
}

bool kaTrySetElement(kaArray* target, std::size_t index, const kaArray* scalar) noexcept {
    return ElementStore(target).trySet(index, scalar);
}
