// The values that textscan has read, and its result.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "korvex/ka.h"

#include "fileio/stream/output_buffer.h"
#include "fileio/textscan/format.h"
#include "fileio/textscan/numbers.h"
#include "fileio/textscan/options.h"

namespace Vantrel::FileIO {

/// The values of one item, in an array that grows with the data and then becomes the result.
class TextscanColumn {
public:
    explicit TextscanColumn(const TextscanItem& item);

    ClassId resultClass() const { return class_; }
    std::size_t rows() const { return rows_; }

    void addNumber(const ScannedNumber& real, const ScannedNumber* imaginaryOrNull);
    void addText(std::string_view text);
    void dropLast();

    /// The values, a row for each; the column is left empty.
    ArrayPtr take();

private:
    void addImaginary(const ScannedNumber* imaginaryOrNull);
    void addCharacters(std::string_view text);
    ArrayPtr takeNumbers();
    ArrayPtr takeCharacters() const;

    ClassId class_;
    std::size_t rows_ = 0;

    /// For numbers: the real parts, and from the first complex value on the imaginary ones.
    std::unique_ptr<OutputBuffer> real_;
    std::unique_ptr<OutputBuffer> imaginary_;
    /// Appends a value in the column's class, chosen once rather than for every value.
    void (*append_)(OutputBuffer& part, const ScannedNumber& number) = nullptr;

    /// For %s and the like.
    std::unique_ptr<kaTextColumn> texts_;

    /// For %c: rows of `width_` units, one after another.
    HostVector<char16_t> characters_;
    std::size_t width_;
};

inline void TextscanColumn::addNumber(const ScannedNumber& real, const ScannedNumber* imaginary) {
    append_(*real_, real);
    if (imaginary || imaginary_) [[unlikely]] {
        addImaginary(imaginary);
    }
    ++rows_;
}

/// A row of cells, each with a column or, for "CollectOutput", with a run of columns of one class.
kaArray* buildResult(std::span<TextscanColumn> columns, const TextscanOptions& options);

}  // namespace Vantrel::FileIO
