// The values that textscan has read, and its result.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "korvex/ka.h"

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
    void dropLast() { --rows_; }

    /// The values, a row for each; the column is left empty.
    ArrayPtr take();

private:
    void grow();
    void addCharacters(std::string_view text);
    ArrayPtr takeCharacters() const;

    ClassId class_;
    std::size_t rows_ = 0;
    std::size_t capacity_ = 0;
    ArrayPtr values_;
    std::byte* real_ = nullptr;
    /// Stores a real value in the column's class, chosen once rather than for every value.
    void (*storeReal_)(std::byte* real, std::size_t row, const ScannedNumber& number) = nullptr;
    kaStringFactory strings_;

    /// For %c: rows of `width_` units, one after another.
    HostVector<char16_t> characters_;
    std::size_t width_;
};

/// A row of cells, each with a column or, for "CollectOutput", with a run of columns of one class.
kaArray* buildResult(std::span<TextscanColumn> columns, const TextscanOptions& options);

}  // namespace Vantrel::FileIO
