/*
 * Gathers what each format item reads and makes the result from it. A column's class picks its
 * storage at construction: numeric buffers, a text column, or rows of UTF-16 units for characters.
 * Adding a value appends to that storage and then counts the row, so `rows_` is the index of the
 * row being added. At the end `buildResult` walks the columns, and `joinColumns` takes their
 * arrays and pads those that are short.
 */
#include "fileio/textscan/column.h"

#include <algorithm>
#include <vector>

namespace Vantrel::FileIO {
namespace {

template <Element T>
T convertNumber(const ScannedNumber& number) {
    // A double has 53 bits, so 9007199254740993 would come out as 9007199254740992. The 64-bit
    // classes therefore use the scanned digits where there are any.
    if constexpr (std::integral<T> && sizeof(T) == sizeof(std::uint64_t)) {
        if (number.digits != 0 && number.value > 0) return convertElement<T>(number.digits);
        // The double is right for zero, and wherever a negative number saturates.
        if (number.digits != 0 && std::is_signed_v<T> &&
            number.digits <= std::numeric_limits<T>::max()) {
            // The digits fit T here, so neither the cast nor the minus overflows. The lowest
            // int64, -9223372036854775808, is one past that and comes from the double, which holds
            // it exactly.
            return -static_cast<T>(number.digits);
        }
    }
    return convertElement<T>(number.value);
}

template <Element T>
void appendAs(OutputBuffer& part, const ScannedNumber& number) {
    part.append(convertNumber<T>(number));
}

/// Gives `count` elements from `start` on what a part that is short of rows lacks. Unset cells
/// need nothing.
void fillShortPart(kaArray* joined, std::size_t start, std::size_t count, double emptyValue) {
    if (!kaIsPlain(joined)) return;
    visitElementType(kaGetClassID(joined), [&]<class T>(T) {
        std::ranges::fill(kaWritableElements<T>(joined).subspan(start, count),
                          convertElement<T>(kaIsChar(joined) ? ' ' : emptyValue));
    });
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
    std::size_t target = 0;
    for (ArrayPtr& part : parts) {
        const std::size_t partRows = kaGetM(part);
        const std::size_t columns = kaGetN(part);
        if (partRows == rows) {
            // Column after column, a full part is one run of the joined array.
            kaCopyElements(joined.get(), target, part, 0, rows * columns);
        } else {
            // The whole block is filled first, and the rows that exist are copied over it. With 3
            // rows wanted, a part of 2 rows and 2 columns has its second column copied from 2 to
            // `target` + 3.
            fillShortPart(joined.get(), target, rows * columns, emptyValue);
            for (std::size_t i = 0; i < columns && partRows != 0; ++i) {
                kaCopyElements(joined.get(), target + i * rows, part, i * partRows, partRows);
            }
        }
        target += rows * columns;
        part.reset();
    }
    return joined;
}

}  // namespace

TextscanColumn::TextscanColumn(const TextscanItem& item)
    : class_(item.resultClass), width_(item.width) {
    if (item.isString()) {
        if (class_ == ClassId::Cell) texts_ = std::make_unique<kaTextColumn>();
        return;
    }
    // Characters have their own rows.
    if (class_ == ClassId::Char) return;
    real_ = std::make_unique<OutputBuffer>(class_);
    // `append_` stays null for text and characters, so `addNumber` is only for a column that got
    // here.
    append_ = visitElementType(class_, []<class T>(T) { return &appendAs<T>; });
}

/// The rows before the first complex value have an imaginary part of zero, as do the real ones
/// after it.
void TextscanColumn::addImaginary(const ScannedNumber* imaginary) {
    // The current row is not yet counted, so `rows_` is the number of zeros owed. If the fourth
    // value is the first complex one, three zeros go in before its imaginary part.
    if (!imaginary_) {
        imaginary_ = std::make_unique<OutputBuffer>(class_);
        const OutputBuffer::Room zeros = imaginary_->reserve(rows_);
        std::fill_n(static_cast<std::byte*>(zeros.data), zeros.count * imaginary_->elementBytes(),
                    std::byte{});
        imaginary_->commitLast(zeros.count);
    }
    append_(*imaginary_, imaginary ? *imaginary : ScannedNumber{});
}

void TextscanColumn::addText(std::string_view text) {
    if (class_ == ClassId::Char) return addCharacters(text);
    texts_->append(text);
    ++rows_;
}

void TextscanColumn::dropLast() {
    // `characters_` still holds the dropped row; `takeCharacters` stops at `rows_`, and the next
    // row is written over it.
    --rows_;
    if (real_) real_->dropLast();
    if (imaginary_) imaginary_->dropLast();
    if (texts_) texts_->dropLast();
}

void TextscanColumn::addCharacters(std::string_view text) {
    const std::size_t start = rows_ * width_;
    // UTF-8 never has fewer bytes than UTF-16 has units, so the byte count is room enough.
    characters_.resize(start + text.size());
    const std::size_t length = lcp_to_utf16_n(text, characters_.data() + start);

    // A character beyond the basic plane takes two units. All other rows get a blank for it.
    if (length > width_) {
        HostVector<char16_t> wider((rows_ + 1) * length, u' ');
        // Each row moves to the new spacing. When a pair of units follows two rows of width 1, row
        // 1 goes from index 1 to 2 and keeps the blank after it.
        for (std::size_t row = 0; row <= rows_; ++row) {
            std::copy_n(&characters_[row * width_], row < rows_ ? width_ : length,
                        &wider[row * length]);
        }
        characters_ = std::move(wider);
        width_ = length;
    } else {
        // Cutting to the written units comes first, as only the places that `resize` adds are set
        // to blanks.
        characters_.resize(start + length);
        characters_.resize(start + width_, u' ');
    }
    ++rows_;
}

ArrayPtr TextscanColumn::take() {
    if (class_ == ClassId::Char) return takeCharacters();
    if (real_) return takeNumbers();
    return ArrayPtr(texts_->take());
}

ArrayPtr TextscanColumn::takeNumbers() {
    ArrayPtr numbers(real_->makeArray(rows_, 1));
    if (imaginary_) {
        kaMakeComplex(numbers.get());
        const auto* values = static_cast<const std::byte*>(imaginary_->data());
        std::ranges::copy(values, values + rows_ * imaginary_->elementBytes(),
                          kaGetWritableData(numbers.get(), class_, ComplexPart::Imaginary).data());
        imaginary_.reset();
    }
    return numbers;
}

ArrayPtr TextscanColumn::takeCharacters() const {
    ArrayPtr matrix(kaCreateUninitNumericArray({rows_, width_}, ClassId::Char));
    const auto target = kaWritableElements<char16_t>(matrix.get());
    for (std::size_t row = 0; row < rows_; ++row) {
        for (std::size_t i = 0; i < width_; ++i) {
            // The array is column-major, so the rows "ab" and "cd" are laid out as a, c, b, d.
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
        // Only neighbours are joined: double, double, int32 makes two cells, but double, int32,
        // double makes three.
        while (options.collectOutput && size < columns.size() &&
               columns[size].resultClass() == columns[0].resultClass()) {
            ++size;
        }
        kaSetCell(result, groups++, joinColumns(columns.first(size), options.emptyValue).release());
        columns = columns.subspan(size);
    }
    // There was a cell for each column; the groups filled the first ones, and the row is cut to
    // those.
    kaSetDimensions(result, {1, groups});
    return result;
}

}  // namespace Vantrel::FileIO
