/*
 * Turns the elements of one array into text in the display code that `SetPrtfmt` selected last.
 * The constructor of `NumberFormat` settles a notation from the sizes of the numbers, then formats
 * the stored elements once to measure their widths. After that `text` and `column` format an
 * element anew on each call, and `column` pads it to those widths. The display code is read once,
 * at construction, so a later `SetPrtfmt` changes new formats and leaves existing ones alone. The
 * array is kept by pointer: it must outlive the format and keep its values, or the widths no
 * longer fit.
 */
#include "io/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace korvex::io {
namespace {

DisplayCode selectedCode = DisplayCode::Short;

/// The sizes of the finite numbers in an array, zero aside.
struct Magnitudes {
    // With no finite number but zero, these start values remain; `allWhole` then leads
    // `chooseNotation` to zero decimals.
    double smallest = HUGE_VAL;
    double largest = 0;
    bool allWhole = true;

    void add(double value) {
        // NaN and Inf are written as words whatever the notation, and a zero taken as the smallest
        // size would push the whole array into scientific notation.
        if (!std::isfinite(value) || value == 0) return;
        smallest = std::min(smallest, std::abs(value));
        largest = std::max(largest, std::abs(value));
        allWhole = allWhole && value == std::trunc(value);
    }
};

Magnitudes magnitudesOf(const kaArray* array) {
    Magnitudes magnitudes;
    visitElementType(kaGetClassID(array), [&]<class T>(T) {
        for (const auto part : {ComplexPart::Real, ComplexPart::Imaginary}) {
            for (const T value : kaElements<T>(array, part)) {
                magnitudes.add(static_cast<double>(value));
            }
        }
    });
    return magnitudes;
}

/// Scientific notation whose exponent is a multiple of three.
std::string engineering(double value, int decimals) {
    // The C library rounds; only the point is moved here.
    std::string text = utSprintf("%.*e", decimals, value);
    const std::size_t letter = text.find('e');
    const int exponent = std::stoi(text.substr(letter + 1));
    // Adding 3 makes the remainder of a negative exponent positive: -4 gives 2, so 1.2000e-04
    // becomes 120.00e-06.
    const int shift = (exponent % 3 + 3) % 3;
    text.erase(letter);
    const auto point = text.begin() + static_cast<std::ptrdiff_t>(text.find('.'));
    // Moves the point `shift` digits to the right: 1.2346e+04 becomes 12.346e+03. The text needs
    // at least two decimals for this; `chooseNotation` gives it four or more.
    std::rotate(point, point + 1, point + 1 + shift);
    return text + utSprintf("e%+03d", exponent - shift);
}

/// The first convergent of the continued fraction that is right to six digits.
std::string rational(double value) {
    const double size = std::abs(value);
    // Whole numbers leave first, zero among them, which would otherwise count as too small for a
    // fraction.
    if (size == std::trunc(size) && size < 1e15) return utSprintf("%.0f", value);
    if (size < 1e-6 || size > 1e9) return utSprintf("%.4e", value);

    // Each term is rounded to the nearest whole number, not down, so terms can be negative. For
    // 0.75 the start is 1/1 with a rest of -0.25; the next term is -4, which gives -3/-4, and 3/4
    // is printed.
    double numerator = std::round(value), previousNumerator = 1;
    double denominator = 1, previousDenominator = 0;
    for (double rest = value - numerator;
         std::abs(value - numerator / denominator) > 1e-6 * size;) {
        const double term = std::round(1 / rest);
        rest = 1 / rest - term;
        previousNumerator = std::exchange(numerator, term * numerator + previousNumerator);
        previousDenominator = std::exchange(denominator, term * denominator + previousDenominator);
    }
    if (denominator < 0) numerator = -numerator;
    // A number within the tolerance of a whole one, such as 3.0000001, is printed without a
    // denominator.
    if (std::abs(denominator) == 1) return utSprintf("%.0f", numerator);
    return utSprintf("%.0f/%.0f", numerator, std::abs(denominator));
}

template <class T>
std::string hexadecimal(T value) {
    // Cleared first because a narrow value fills just some of these bytes. Copying the bytes also
    // keeps a negative number at its own width: an 8-bit -1 gives ff.
    unsigned long long bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return utSprintf("%0*llx", static_cast<int>(2 * sizeof value), bits);
}

// The text must not be longer than `width`, since the unsigned difference would wrap round to a
// huge count.
std::string padded(const std::string& text, std::size_t width) {
    return std::string(width - text.size(), ' ') + text;
}

}  // namespace

DisplayCode displayCode() noexcept {
    return selectedCode;
}

NumberFormat::NumberFormat(const kaArray* array) : array_(array) {
    // Comes before the measuring below, which already formats with the chosen notation. Integers
    // are written without one.
    if (isFloatClass(kaGetClassID(array))) chooseNotation();
    for (std::size_t i = 0; i < kaGetNumNonZeroEl(array); ++i) {
        utLongjmpIfInterruptPending();
        const Parts element = parts(i);
        realWidth_ = std::max(realWidth_, element.real.size());
        imaginaryWidth_ = std::max(imaginaryWidth_, element.imaginary.size());
    }
}

void NumberFormat::chooseNotation() {
    using enum DisplayCode;
    // Each notation contains a `*`, for which `formatFinite` passes the precision ahead of the
    // value.
    const auto choose = [this](const char* notation, int precision) {
        notation_ = notation;
        precision_ = precision;
    };
    const bool isLong = code_ == Long || code_ == LongE || code_ == LongG || code_ == LongEng;
    const int decimals = !isLong ? 4 : kaIsDouble(array_) ? 15 : 7;
    const Magnitudes sizes = magnitudesOf(array_);

    if (code_ == Bank) return choose("%.*f", 2);
    // So many significant digits are enough to read the same binary number back.
    if (code_ == Debug) return choose("%.*g", kaIsDouble(array_) ? 17 : 9);
    if (code_ == ShortEng || code_ == LongEng) return choose("%.*e", decimals);
    // The tests run in order of precedence: the codes above ignore the sizes, while whole numbers
    // drop their decimals even under the scientific codes below.
    if (sizes.allWhole && sizes.largest < (kaIsDouble(array_) ? 1e16 : 1e10)) {
        return choose("%.*f", 0);
    }
    if (code_ == ShortG || code_ == LongG) return choose("%.*g", isLong ? decimals : 5);
    if (code_ == ShortE || code_ == LongE || sizes.smallest < 1e-3 || sizes.largest >= 1e5) {
        return choose("%.*e", decimals);
    }
    // Digits before the point take the place of decimals that the class does not hold.
    const int extraDigits = std::max(0, static_cast<int>(std::log10(sizes.largest)));
    // With 123.456 as the largest double, a long display gives up two of its 15 decimals. The
    // logarithm is finite, as an array without any finite number but zero has left among the whole
    // ones.
    choose("%.*f", isLong ? decimals - extraDigits : decimals);
}

std::string NumberFormat::formatFinite(double value) const {
    using enum DisplayCode;
    // Only the debug display tells -0 from 0.
    if (value == 0 && code_ != Debug) value = 0;
    if (code_ == ShortEng || code_ == LongEng) return engineering(value, precision_);
    if (code_ == Rational) return rational(value);
    // In a real array a zero stands out as a bare 0 among numbers such as 0.5000; in a complex one
    // it keeps its decimals.
    if (value == 0 && code_ != Bank && code_ != Debug && !kaIsComplex(array_)) return "0";
    return utSprintf(notation_, precision_, value);
}

template <class T>
std::string NumberFormat::format(T value) const {
    // Comes before the tests for NaN and Inf, so those show their bits too. Logical values go on
    // and print as 0 or 1.
    if (code_ == DisplayCode::Hex && !std::same_as<T, bool>) return hexadecimal(value);
    if (code_ == DisplayCode::Plus) {
        // NaN differs from itself and gets a blank, as zero does.
        return +value > 0 ? "+" : +value == 0 || value != value ? " " : "-";
    }
    if constexpr (std::floating_point<T>) {
        // `engineering` and `rational` work on digits and an exponent, which NaN and Inf do not
        // have.
        if (std::isnan(value)) return "NaN";
        if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
        return formatFinite(value);
    } else {
        // The plus sign promotes small integer types to int.
        return std::to_string(+value);
    }
}

NumberFormat::Parts NumberFormat::parts(std::size_t index) const {
    return visitElementType(kaGetClassID(array_), [&]<class T>(T) {
        Parts element{.real = format(kaElements<T>(array_)[index])};
        if (kaIsComplex(array_) && code_ != DisplayCode::Plus) {
            element.imaginary = format(kaElements<T>(array_, ComplexPart::Imaginary)[index]);
            // The sign is taken off so that it can stand between the two parts: an imaginary part
            // of -2 is kept as 2 with `minus` set.
            element.minus = element.imaginary.starts_with('-');
            element.imaginary.erase(0, element.minus);
        }
        return element;
    });
}

std::string NumberFormat::text(std::size_t index) const {
    const Parts element = parts(index);
    if (element.imaginary.empty()) return element.real;
    return element.real + (element.minus ? " - " : " + ") + element.imaginary + 'i';
}

std::string NumberFormat::column(std::size_t index) const {
    constexpr std::size_t gap = 3;
    const Parts element = parts(index);
    // Signs are single characters and follow each other without a gap.
    if (code_ == DisplayCode::Plus) return element.real;
    const std::string real = padded(element.real, gap + realWidth_);
    if (element.imaginary.empty()) return real;
    return real + (element.minus ? " - " : " + ") + padded(element.imaginary, imaginaryWidth_) +
           'i';
}

}  // namespace korvex::io

void SetPrtfmt(DisplayCode code) {
    korvex::io::selectedCode = code;
}
