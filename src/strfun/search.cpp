#include "strfun/search.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <complex>
#include <span>

namespace {

/// The first place from `start` on where the pattern may begin; the end of the text when none.
template <class T>
std::size_t nextCandidate(std::span<const T> text, std::span<const T> pattern, std::size_t start) {
    return std::find(text.begin() + start, text.end(), pattern.front()) - text.begin();
}

/// For text, tests eight places at a time for the pattern's first and last characters.
std::size_t nextCandidate(std::span<const char16_t> text, std::span<const char16_t> pattern,
                          std::size_t start) {
    constexpr std::size_t lanes = sizeof(__m128i) / sizeof(char16_t);
    const auto equalAt = [&](std::size_t offset) {
        const auto* block = reinterpret_cast<const __m128i*>(&text[start + offset]);
        return _mm_cmpeq_epi16(_mm_loadu_si128(block),
                               _mm_set1_epi16(static_cast<short>(pattern[offset])));
    };
    const std::size_t last = pattern.size() - 1;
    for (; start + last + lanes <= text.size(); start += lanes) {
        const unsigned hits = _mm_movemask_epi8(_mm_and_si128(equalAt(0), equalAt(last)));
        if (hits != 0) return start + std::countr_zero(hits) / sizeof(char16_t);
    }
    return nextCandidate<char16_t>(text, pattern, start);
}

/// The algorithm of Knuth, Morris and Pratt, which skips ahead whenever no match is under way.
template <class T>
Positions findAll(std::span<const T> text, std::span<const T> pattern) {
    Positions positions;
    if (pattern.empty() || pattern.size() > text.size()) return positions;

    // For each length, the longest shorter beginning of the pattern that ends there too.
    HostVector<std::size_t> borders(pattern.size() + 1);
    const auto extend = [&](std::size_t matched, T next) {
        while (matched > 0 && pattern[matched] != next) matched = borders[matched];
        return matched + (pattern[matched] == next);
    };
    for (std::size_t i = 1; i < pattern.size(); ++i) {
        borders[i + 1] = extend(borders[i], pattern[i]);
    }

    std::size_t matched = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (matched == 0 && (i = nextCandidate(text, pattern, i)) == text.size()) break;
        matched = extend(matched, text[i]);
        if (matched == pattern.size()) {
            positions.push_back(i + 1 - matched);
            matched = borders[matched];
        }
    }
    return positions;
}

HostVector<std::complex<double>> complexElements(const kaArray* array) {
    const auto real = kaElements<double>(array);
    const auto imaginary = kaElements<double>(array, ComplexPart::Imaginary);
    HostVector<std::complex<double>> values(real.size());
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = {real[i], imaginary[i]};
    return values;
}

}  // namespace

Positions findCharPattern(std::u16string_view text, std::u16string_view pattern) {
    return findAll<char16_t>(text, pattern);
}

Positions findNumericPattern(const kaArray* text, const kaArray* pattern) {
    if (kaGetNumberOfDimensions(text) > 2 || kaGetNumberOfDimensions(pattern) > 2 ||
        (!kaHaveSameDimensions(text, pattern) && kaGetM(text) != 1 && kaGetM(pattern) != 1)) {
        raiseNotRowVectors();
    }
    if (kaGetNumberOfElements(pattern) > kaGetNumberOfElements(text)) return {};

    const ArrayPtr values = kaFullDoubles(text);
    const ArrayPtr sought = kaFullDoubles(pattern);
    if (kaIsComplex(values) != kaIsComplex(sought)) return {};
    if (kaIsComplex(values)) {
        return findAll<std::complex<double>>(complexElements(values), complexElements(sought));
    }
    return findAll(kaElements<double>(values), kaElements<double>(sought));
}

void raiseNotRowVectors() {
    kaErrMsgIdAndTxt("KORVEX:strrep:InputsMustBeRowVectors", "Inputs must be row vectors.");
}
