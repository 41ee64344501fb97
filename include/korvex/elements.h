// The classes of arrays, the C++ types of their elements, and the conversions between those.
#pragma once

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "korvex/exceptions.h"

enum class ClassId : std::uint8_t {
    Unknown = 0,
    Cell = 1,
    Struct = 2,
    Logical = 3,
    Char = 4,
    Double = 6,
    Single = 7,
    Int8 = 8,
    Uint8 = 9,
    Int16 = 10,
    Uint16 = 11,
    Int32 = 12,
    Uint32 = 13,
    Int64 = 14,
    Uint64 = 15,
    FunctionHandle = 16,
    Object = 18,
};

constexpr bool isFloatClass(ClassId id) {
    return id == ClassId::Double || id == ClassId::Single;
}
constexpr bool isIntegerClass(ClassId id) {
    return id >= ClassId::Int8 && id <= ClassId::Uint64;
}
constexpr bool isNumericClass(ClassId id) {
    return isFloatClass(id) || isIntegerClass(id);
}
/// Numeric, logical or char: the classes whose elements are plain numbers.
constexpr bool isPlainClass(ClassId id) {
    return isNumericClass(id) || id == ClassId::Logical || id == ClassId::Char;
}

// clang-format off
template <class T> inline constexpr ClassId classIdOf = ClassId::Unknown;
template <> inline constexpr ClassId classIdOf<bool> = ClassId::Logical;
template <> inline constexpr ClassId classIdOf<char16_t> = ClassId::Char;
template <> inline constexpr ClassId classIdOf<double> = ClassId::Double;
template <> inline constexpr ClassId classIdOf<float> = ClassId::Single;
template <> inline constexpr ClassId classIdOf<std::int8_t> = ClassId::Int8;
template <> inline constexpr ClassId classIdOf<std::uint8_t> = ClassId::Uint8;
template <> inline constexpr ClassId classIdOf<std::int16_t> = ClassId::Int16;
template <> inline constexpr ClassId classIdOf<std::uint16_t> = ClassId::Uint16;
template <> inline constexpr ClassId classIdOf<std::int32_t> = ClassId::Int32;
template <> inline constexpr ClassId classIdOf<std::uint32_t> = ClassId::Uint32;
template <> inline constexpr ClassId classIdOf<std::int64_t> = ClassId::Int64;
template <> inline constexpr ClassId classIdOf<std::uint64_t> = ClassId::Uint64;
// clang-format on

/// The element type of a plain class.
template <class T>
concept Element = isPlainClass(classIdOf<T>);

/// Calls `visit` with a zero of the element type of a plain class:
///
///     visitElementType(kaGetClassID(a), [&]<class T>(T) { use(kaElements<T>(a)); });
template <class Visitor>
constexpr decltype(auto) visitElementType(ClassId id, Visitor&& visit) {
    switch (id) {
        case ClassId::Logical: return visit(bool{});
        case ClassId::Char: return visit(char16_t{});
        case ClassId::Double: return visit(double{});
        case ClassId::Single: return visit(float{});
        case ClassId::Int8: return visit(std::int8_t{});
        case ClassId::Uint8: return visit(std::uint8_t{});
        case ClassId::Int16: return visit(std::int16_t{});
        case ClassId::Uint16: return visit(std::uint16_t{});
        case ClassId::Int32: return visit(std::int32_t{});
        case ClassId::Uint32: return visit(std::uint32_t{});
        case ClassId::Int64: return visit(std::int64_t{});
        case ClassId::Uint64: return visit(std::uint64_t{});
        default: throw Vantrel::System::InternalException("The array does not hold numbers.");
    }
}

/// The bytes in one element of a plain class.
constexpr std::size_t elementSizeOf(ClassId id) {
    return visitElementType(id, [](auto element) { return sizeof element; });
}

/// The host's conversion of one number. To an integer type it rounds half away from zero,
/// saturates and takes NaN to 0; between integer types it is exact wherever the value fits.
template <class To, class From>
constexpr To convertElement(From value) noexcept {
    using Limits = std::numeric_limits<To>;
    if constexpr (std::same_as<To, bool>) {
        return value != From{};
    } else if constexpr (std::floating_point<To> || std::same_as<To, From>) {
        return static_cast<To>(value);
    } else if constexpr (std::floating_point<From>) {
        if (value != value) return To{};
        if (value <= static_cast<From>(Limits::min())) return Limits::min();
        if (value >= static_cast<From>(Limits::max())) return Limits::max();
        // Truncation and its remainder are both exact, and much faster than std::round.
        const auto whole = static_cast<To>(value);
        const From fraction = value - static_cast<From>(whole);
        return static_cast<To>(whole + (fraction >= From{0.5}) - (fraction <= From{-0.5}));
    } else {
        // Unary plus promotes bool and char16_t, which the comparison functions refuse.
        if (std::cmp_less(+value, +Limits::min())) return Limits::min();
        if (std::cmp_greater(+value, +Limits::max())) return Limits::max();
        return static_cast<To>(value);
    }
}
