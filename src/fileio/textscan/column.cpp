#include "fileio/textscan/column.h"

#include <algorithm>
#include <vector>

namespace Vantrel::FileIO {
namespace {

template <Element T>
T convertNumber(const ScannedNumber& number) {
    if constexpr (std::integral<T> && sizeof(T) == sizeof(std::uint64_t)) {
        if (number.digits != 0 && number.value > 0) return convertElement<T>(number.digits);
        // The double is right for zero, and wherever a negative number saturates.
        if (number.digits != 0 && std::is_signed_v<T> &&
            number.digits <= std::numeric_limits<T>::max()) {
            return -static_cast<T>(number.digits);
        }
    }
    return convertElement<T>(number.value);
}

template <Element T>
void storeAs(std::byte* real, std::size_t row, const ScannedNumber& number) {
    reinterpret_cast<T*>(real)[row] = convertNumber<T>(number);
}

/// Sets the columns side by side. What a shorter one lacks is the empty value, blanks, or unset.
ArrayPtr joinColumns(std::span<TextscanColumn> group, double emptyValue) {
    if (group.size() == 1) return group[0].take();

    std::vector<ArrayPtr> parts;
    std::size_t rows = 0;
    std::size_t width = 0;
    for (TextscanColumn& column : group) {
        rows = std::max(rows, column.rows());
        width += kaGetN(parts.emplace_back(column.take()));
    }

    ArrayPtr joined(kaCreateArrayLike(parts[0], {rows, width}));
    if (rows == 0) return joined;
    if (kaIsPlain(joined)) {
        visitElementType(kaGetClassID(joined), [&]<class T>(T) {
            std::ranges::fill(kaWritableElements<T>(joined.get()),
                              convertElement<T>(kaIsChar(joined) ? ' ' : emptyValue));
        });
    }
    std::size_t target = 0;
    for (ArrayPtr& part : parts) {
        for (std::size_t i = 0; i < kaGetN(part); ++i, target += rows) {
            kaCopyElements(joined.get(), target, part, i * kaGetM(part), kaGetM(part));
        }
        part.reset();
    }
    return joined;
}

}  // namespace

TextscanColumn::TextscanColumn(const TextscanItem& item)
    : class_(item.resultClass),
      values_(item.isString() ? kaCreateCellMatrix(0, 1) : kaCreateNumericMatrix(0, 1, class_)),
      width_(item.width) {
    if (!item.isString()) {
        storeReal_ = visitElementType(class_, []<class T>(T) { return &storeAs<T>; });
    }
}

/// New room is zeroed and so takes memory at once; hence the small steps.
void TextscanColumn::grow() {
    const std::size_t capacity = capacity_ + capacity_ / 8 + 16;
    kaSetDimensions(values_.get(), {capacity, 1});
    capacity_ = capacity;
    if (class_ != ClassId::Cell) real_ = kaGetWritableData(values_.get(), class_).data();
}

void TextscanColumn::addNumber(const ScannedNumber& real, const ScannedNumber* imaginary) {
    if (rows_ == capacity_) grow();
    storeReal_(real_, rows_, real);
    if (imaginary) {
        visitElementType(class_, [&]<class T>(T) {
            kaMakeComplex(values_.get());
            kaWritableElements<T>(values_.get(), ComplexPart::Imaginary)[rows_] =
                convertNumber<T>(*imaginary);
        });
    }
    ++rows_;
}

void TextscanColumn::addText(std::string_view text) {
    if (class_ == ClassId::Char) return addCharacters(text);
    if (rows_ == capacity_) grow();
    kaSetCell(values_.get(), rows_, strings_.create(text));
    ++rows_;
}

void TextscanColumn::addCharacters(std::string_view text) {
    const std::size_t start = rows_ * width_;
    characters_.resize(start + text.size());
    const std::size_t length = lcp_to_utf16_n(text, characters_.data() + start);

    // A character beyond the basic plane takes two units. All other rows get a blank for it.
    if (length > width_) {
        HostVector<char16_t> wider((rows_ + 1) * length, u' ');
        for (std::size_t row = 0; row <= rows_; ++row) {
            std::copy_n(&characters_[row * width_], row < rows_ ? width_ : length,
                        &wider[row * length]);
        }
        characters_ = std::move(wider);
        width_ = length;
    } else {
        characters_.resize(start + length);
        characters_.resize(start + width_, u' ');
    }
    ++rows_;
}

ArrayPtr TextscanColumn::take() {
    if (class_ == ClassId::Char) return takeCharacters();
    kaSetDimensions(values_.get(), {rows_, 1});
    return std::move(values_);
}

ArrayPtr TextscanColumn::takeCharacters() const {
    ArrayPtr matrix(kaCreateUninitNumericArray({rows_, width_}, ClassId::Char));
    const auto target = kaWritableElements<char16_t>(matrix.get());
    for (std::size_t row = 0; row < rows_; ++row) {
        for (std::size_t i = 0; i < width_; ++i) {
            target[i * rows_ + row] = characters_[row * width_ + i];
        }
    }
    return matrix;
}

kaArray* buildResult(std::span<TextscanColumn> columns, const TextscanOptions& options) {
    kaArray* result = kaCreateCellMatrix(1, columns.size());
    std::size_t groups = 0;
    while (!columns.empty()) {
        std::size_t size = 1;
        while (options.collectOutput && size < columns.size() &&
               columns[size].resultClass() == columns[0].resultClass()) {
            ++size;
        }
        kaSetCell(result, groups++, joinColumns(columns.first(size), options.emptyValue).release());
        columns = columns.subspan(size);
    }
    kaSetDimensions(result, {1, groups});
    return result;
}

}  // namespace Vantrel::FileIO
