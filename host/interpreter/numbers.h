// The elements of plain arrays in the three types that K computes in: double; long double, which
// holds every 64-bit integer; and Complex.
#pragma once

#include <complex>
#include <concepts>
#include <span>

#include "korvex/ka.h"

namespace korvex::interpreter {

using Complex = std::complex<double>;

inline bool isWideInteger(const kaArray* array) {
    return kaGetClassID(array) == ClassId::Int64 || kaGetClassID(array) == ClassId::Uint64;
}

/// Calls `visit` with a zero of the type that computes on both arrays without loss.
template <class Visitor>
auto visitNumberType(const kaArray* a, const kaArray* b, Visitor visit) {
    if (kaIsComplex(a) || kaIsComplex(b)) return visit(Complex());
    if (isWideInteger(a) || isWideInteger(b)) return visit(0.0L);
    return visit(0.0);
}

/// The stored elements of an array, read as `T`. A scalar has its element at every index.
template <class T>
class Numbers {
public:
    explicit Numbers(const kaArray* array, ComplexPart part = ComplexPart::Real)
        : step_(kaIsScalar(array) ? 0 : 1) {
        visitElementType(kaGetClassID(array), [&]<class Stored>(Stored) {
            const auto stored = kaElements<Stored>(array, part);
            if constexpr (std::same_as<Stored, T>) {
                elements_ = stored;
            } else {
                converted_.assign(stored.begin(), stored.end());
                elements_ = converted_;
            }
        });
    }
    Numbers(const Numbers&) = delete;

    T operator[](std::size_t index) const { return elements_[index * step_]; }
    bool empty() const { return elements_.empty(); }

private:
    HostVector<T> converted_;
    std::span<const T> elements_;
    std::size_t step_;
};

template <>
class Numbers<Complex> {
public:
    explicit Numbers(const kaArray* array)
        : real_(array), imaginary_(array, ComplexPart::Imaginary) {}

    Complex operator[](std::size_t index) const {
        return {real_[index], imaginary_.empty() ? 0 : imaginary_[index]};
    }

private:
    Numbers<double> real_;
    Numbers<double> imaginary_;
};

/// Sets each stored element of a plain array to `numberAt(index)`, converted to the array's class.
template <class Source>
void fillElements(kaArray* array, Source numberAt) {
    visitElementType(kaGetClassID(array), [&]<class T>(T) {
        const auto real = kaWritableElements<T>(array);
        if constexpr (std::same_as<decltype(numberAt(0)), Complex>) {
            const auto imaginary = kaWritableElements<T>(array, ComplexPart::Imaginary);
            for (std::size_t i = 0; i < real.size(); ++i) {
                const Complex number = numberAt(i);
                real[i] = convertElement<T>(number.real());
                if (!imaginary.empty()) imaginary[i] = convertElement<T>(number.imag());
            }
        } else {
            for (std::size_t i = 0; i < real.size(); ++i) real[i] = convertElement<T>(numberAt(i));
        }
    });
}

/// A full array of `numberAt(index)`, which is complex only if some number is.
template <class Source>
ArrayPtr tabulate(Dimensions shape, ClassId id, Source numberAt) {
    constexpr bool isComplex = std::same_as<decltype(numberAt(0)), Complex>;
    ArrayPtr result(kaCreateUninitNumericArray(shape, id, Complexity{isComplex}));
    fillElements(result.get(), numberAt);
    if (isComplex) kaFreeImagIfZero(result.get());
    return result;
}

}  // namespace korvex::interpreter
