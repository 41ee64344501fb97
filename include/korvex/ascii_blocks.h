// ASCII text sixteen bytes at a time, for the plain bytes that make up most texts and files.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstddef>
#include <string_view>

/// How many of the leading bytes are ASCII, and with `stopAtLineEnd` neither LF nor CR.
inline std::size_t asciiPrefixLength(std::string_view bytes, bool stopAtLineEnd) {
    constexpr std::size_t lanes = sizeof(__m128i);
    const auto stopsAt = [&](std::size_t start) {
        const __m128i block =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + start));
        __m128i stops = block;  // The high bit marks a byte beyond ASCII.
        if (stopAtLineEnd) {
            stops = _mm_or_si128(stops, _mm_cmpeq_epi8(block, _mm_set1_epi8('\n')));
            stops = _mm_or_si128(stops, _mm_cmpeq_epi8(block, _mm_set1_epi8('\r')));
        }
        return static_cast<unsigned>(_mm_movemask_epi8(stops));
    };

    if (bytes.size() < lanes) {
        std::size_t length = 0;
        for (; length < bytes.size(); ++length) {
            const auto byte = static_cast<unsigned char>(bytes[length]);
            if (byte >= 0x80 || (stopAtLineEnd && (byte == '\n' || byte == '\r'))) break;
        }
        return length;
    }
    for (std::size_t start = 0; start + lanes <= bytes.size(); start += lanes) {
        if (const unsigned stops = stopsAt(start)) return start + std::countr_zero(stops);
    }
    // The last block may overlap the one before it, whose bytes did not stop the search.
    const std::size_t last = bytes.size() - lanes;
    const unsigned stops = stopsAt(last);
    return stops == 0 ? bytes.size() : last + std::countr_zero(stops);
}

/// Writes each byte, which must be ASCII, as the UTF-16 unit of the same value.
inline void widenAscii(std::string_view ascii, char16_t* target) {
    constexpr std::size_t lanes = sizeof(__m128i);
    const auto widenBlock = [&](std::size_t start) {
        const __m128i block =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(ascii.data() + start));
        const __m128i zero = _mm_setzero_si128();
        auto* units = reinterpret_cast<__m128i*>(target + start);
        _mm_storeu_si128(units, _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(units + 1, _mm_unpackhi_epi8(block, zero));
    };

    if (ascii.size() < lanes) {
        for (std::size_t i = 0; i < ascii.size(); ++i) target[i] = ascii[i];
        return;
    }
    for (std::size_t start = 0; start + lanes <= ascii.size(); start += lanes) widenBlock(start);
    // The last block may overlap the one before it, which writes the same units again.
    widenBlock(ascii.size() - lanes);
}

/// Writes the leading units that are ASCII as bytes of the same value, and returns their number.
/// The target must have room for all the units.
inline std::size_t narrowAscii(std::u16string_view units, char* target) {
    constexpr std::size_t lanes = sizeof(__m128i);
    std::size_t done = 0;
    for (; done + lanes <= units.size(); done += lanes) {
        const auto* source = reinterpret_cast<const __m128i*>(units.data() + done);
        const __m128i low = _mm_loadu_si128(source);
        const __m128i high = _mm_loadu_si128(source + 1);
        const __m128i beyond = _mm_and_si128(_mm_or_si128(low, high), _mm_set1_epi16(-0x80));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) != 0xFFFF) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + done), _mm_packus_epi16(low, high));
    }
    for (; done < units.size() && units[done] < 0x80; ++done) {
        target[done] = static_cast<char>(units[done]);
    }
    return done;
}
