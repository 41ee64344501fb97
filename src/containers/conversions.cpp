#include "containers/conversions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

namespace Vantrel::KClassLibrary::KContainers {
namespace {

static_assert(std::endian::native == std::endian::little, "Stored text has its low bytes first.");

constexpr char keyLabel[] = "key";
constexpr char valueLabel[] = "value";

[[noreturn]] void raiseTypeMismatch(const char* label) {
    kaErrMsgIdAndTxt("KORVEX:Containers:TypeMismatch",
                     "Specified %s type does not match the type expected for this container.",
                     label);
}

bool isRealScalar(const kaArray* array) {
    return kaIsScalar(array) && (kaIsNumeric(array) ? !kaIsComplex(array) : kaIsLogical(array));
}

std::string_view charArrayBytes(const kaArray* text) {
    const auto bytes = kaGetData(text, ClassId::Char);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

kaArray* charRowFromBytes(std::string_view bytes) {
    kaArray* row = kaCreateCharArray({1, bytes.size() / sizeof(char16_t)});
    std::ranges::copy(std::as_bytes(std::span(bytes)),
                      kaGetWritableData(row, ClassId::Char).begin());
    return row;
}

template <std::integral T>
bool isInRange(double x) {
    using Limits = std::numeric_limits<T>;
    constexpr auto highest = static_cast<double>(Limits::max());
    // The maximum of a 64-bit type is no double: `highest` is the power of two just above it.
    return x >= static_cast<double>(Limits::min()) && (sizeof(T) == 8 ? x < highest : x <= highest);
}

void warnOfInexactInteger(double x, bool inRange, const char* type) {
    if (std::isnan(x)) {
        kaWarningMsgIdAndTxt("KORVEX:intConvertNaN", "NaN converted to %s(0).", type);
    } else if (!inRange) {
        kaWarningMsgIdAndTxt("KORVEX:intConvertOverflow",
                             "Out of range value converted to intmin('%s') or intmax('%s').", type,
                             type);
    } else {
        kaWarningMsgIdAndTxt(
            "KORVEX:intConvertNonIntVal",
            "Conversion rounded non-integer floating point value to nearest %s value.", type);
    }
}

template <std::integral T>
T integerFromScalar(const kaArray* scalar) {
    if constexpr (sizeof(T) == 8) {
        // A double would lose their low bits.
        const ClassId id = kaGetClassID(scalar);
        if (id == ClassId::Int64) return convertElement<T>(kaElements<std::int64_t>(scalar)[0]);
        if (id == ClassId::Uint64) return convertElement<T>(kaElements<std::uint64_t>(scalar)[0]);
    }
    const double x = kaGetScalar(scalar);
    const T integer = convertElement<T>(x);
    const bool inRange = isInRange<T>(x);
    if (!inRange || static_cast<double>(integer) != x) {
        warnOfInexactInteger(x, inRange, kaClassIdToName(classIdOf<T>));
    }
    return integer;
}

/// A number, or a view of text; nothing when the array is not of that kind.
template <class T>
std::optional<KeyView<T>> readAs(const kaArray* array) {
    if constexpr (std::floating_point<T>) {
        // Most keys and values are real doubles, which two calls read. NaN, which stands for
        // any other array here, goes the general way.
        const double x = kaGetDoubleScalarOr(array, std::numeric_limits<double>::quiet_NaN());
        if (!std::isnan(x) && !kaIsComplex(array)) return static_cast<T>(x);
    }
    if constexpr (std::same_as<T, ByteString>) {
        if (!kaIsChar(array)) return std::nullopt;
        return charArrayBytes(array);
    } else if (!isRealScalar(array)) {
        return std::nullopt;
    } else if constexpr (std::same_as<T, bool>) {
        return kaGetScalarInt(array) != 0;
    } else if constexpr (std::integral<T>) {
        return integerFromScalar<T>(array);
    } else {
        return static_cast<T>(kaGetScalar(array));
    }
}

}  // namespace

template <class K>
std::optional<KeyView<K>> tryKeyFromArray(const kaArray* key) {
    const auto converted = readAs<K>(key);
    if (!converted) return std::nullopt;
    if constexpr (std::floating_point<K>) {
        // NaN has no place in the order of the keys.
        if (std::isnan(*converted)) return std::nullopt;
    }
    return *converted;
}

template <class K>
KeyView<K> keyFromArray(const kaArray* key) {
    if (const auto converted = tryKeyFromArray<K>(key)) return *converted;
    raiseTypeMismatch(keyLabel);
}

template <class V>
V valueFromArray(const kaArray* value) {
    if constexpr (std::same_as<V, ArrayPtr>) {
        return ArrayPtr(kaCreateSharedDataCopy(value));
    } else {
        if (const auto converted = readAs<V>(value)) return V(*converted);
        raiseTypeMismatch(valueLabel);
    }
}

template <class T>
kaArray* arrayFromValue(const T& stored) {
    if constexpr (std::same_as<T, ArrayPtr>) {
        return kaCreateSharedDataCopy(stored);
    } else if constexpr (std::same_as<T, ByteString>) {
        return charRowFromBytes(stored);
    } else if constexpr (std::same_as<T, double>) {
        return kaCreateDoubleScalar(stored);
    } else {
        return kaCreateScalar(stored);
    }
}

#define INSTANTIATE_VALUE_TYPE(V)                 \
    template V valueFromArray<V>(const kaArray*); \
    template kaArray* arrayFromValue<V>(const V&)

#define INSTANTIATE_KEY_AND_VALUE_TYPE(K)                                  \
    template std::optional<KeyView<K>> tryKeyFromArray<K>(const kaArray*); \
    template KeyView<K> keyFromArray<K>(const kaArray*);                   \
    INSTANTIATE_VALUE_TYPE(K)

INSTANTIATE_KEY_AND_VALUE_TYPE(double);
INSTANTIATE_KEY_AND_VALUE_TYPE(float);
INSTANTIATE_KEY_AND_VALUE_TYPE(ByteString);
INSTANTIATE_KEY_AND_VALUE_TYPE(std::int32_t);
INSTANTIATE_KEY_AND_VALUE_TYPE(std::uint32_t);
INSTANTIATE_KEY_AND_VALUE_TYPE(std::int64_t);
INSTANTIATE_KEY_AND_VALUE_TYPE(std::uint64_t);
INSTANTIATE_VALUE_TYPE(bool);
INSTANTIATE_VALUE_TYPE(std::int8_t);
INSTANTIATE_VALUE_TYPE(std::uint8_t);
INSTANTIATE_VALUE_TYPE(std::int16_t);
INSTANTIATE_VALUE_TYPE(std::uint16_t);
INSTANTIATE_VALUE_TYPE(ArrayPtr);

}  // namespace Vantrel::KClassLibrary::KContainers
