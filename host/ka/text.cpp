// Char arrays from and to text.
#include <algorithm>
#include <cstring>

#include "korvex/unicode.h"

#include "ka/array.h"
#include "ka/slab.h"

using Vantrel::I18N::AutoRestoreUnicodeConverterName;

namespace {

// Empty text becomes 0 by 0, not 1 by 0. The units are not set, so the caller must write them all.
kaArray* createRow(std::size_t length) {
    return kaCreateUninitNumericArray({length == 0 ? 0u : 1u, length}, ClassId::Char);
}

/// `row` has a unit for every byte of the text, and is cut to those that it takes.
kaArray* filled(kaArray* row, std::string_view text) {
    const std::size_t length = lcp_to_utf16_n(text, reinterpret_cast<char16_t*>(row->data()));
    // Five bytes that make four units cut the row from 1 by 5 to 1 by 4. Equal lengths are
    // skipped, which also keeps empty text at 0 by 0.
    if (length != text.size()) kaSetDimensions(row, {1, length});
    return row;
}

std::u16string_view beforeNul(std::u16string_view text) {
    return text.substr(0, text.find(u'\0'));
}

}  // namespace

kaArray* kaCreateString(std::string_view text) {
    return filled(createRow(text.size()), text);
}

// The `createRow` called here is the member, so these rows count towards the use of slabs too.
kaArray* kaStringFactory::create(std::string_view text) {
    kaArray* row = createRow(text.size());
    kaSetArrayScope(row, ArrayScope::Temporary);
    return filled(row, text);
}

// The first 255 rows get headers of their own. Row 256 opens a slab of 256 places, which row 512
// finds full, so that one of 512 follows.
kaArray* kaStringFactory::createRow(std::size_t length) {
    using korvex::ka::Slab;
    if (++created_ < Slab::worthwhileFrom) {
        kaArray* row = ::createRow(length);
        kaSetArrayScope(row, ArrayScope::Persistent);
        return row;
    }

    // A header of a slab is on no list of temporaries.
    if (!slab_ || static_cast<Slab*>(slab_.get())->isFull()) slab_ = Slab::create(created_);
    kaArray* row = static_cast<Slab*>(slab_.get())->createHeader(ClassId::Char);
    row->count = length;
    row->matrix = {length == 0 ? 0u : 1u, length};
    // Short text needs no block of its own, so nothing here can fail.
    if (length <= row->small.size() / sizeof(char16_t)) {
        // The units lie in the header.
        row->stored = length;
        return row;
    }
    try {
        row->allocate(length, korvex::ka::Fill::None);
    } catch (...) {
        // No list and no owner knows this row yet, so it would be lost if it were not destroyed
        // here.
        kaDestroyArray(row);
        throw;
    }
    return row;
}

// After `take` there are no rows and the pointer is null, so this does nothing.
kaTextColumn::~kaTextColumn() {
    std::for_each(rows_, rows_ + size_, kaDestroyArray);
    kaFree(rows_);
}

void kaTextColumn::append(std::string_view text) {
    if (size_ == capacity_) {
        // Grows to 16, 32, 64 and so on. If the heap refuses, `rows_` and `capacity_` are still
        // the old ones.
        const std::size_t capacity = std::max<std::size_t>(16, 2 * capacity_);
        rows_ =
            static_cast<kaArray**>(kaRealloc(rows_, utCheckedProduct(capacity, sizeof(kaArray*))));
        capacity_ = capacity;
    }
    rows_[size_] = filled(strings_.createRow(text.size()), text);
    // Counted only once the row exists, so a failure above leaves the column as it was.
    ++size_;
}

// The column must not be empty, or the size would wrap around.
void kaTextColumn::dropLast() noexcept {
    kaDestroyArray(rows_[--size_]);
}

// The block of row pointers itself becomes the data of the cell array, so neither rows nor
// pointers are copied. The column is left empty and can be filled again.
kaArray* kaTextColumn::take() {
    using namespace korvex::ka;
    ArrayPtr cell = createHeader(ClassId::Cell, {size_, 1});
    if (size_ == 0) {
        kaFree(rows_);
    } else {
        cell.get()->real = Buffer::adopt(rows_);
        cell.get()->stored = size_;
        // After growth alone more than half of the block is in use and it is kept. Memory is given
        // back only when many rows have been dropped.
        cell.get()->real.trim(size_ * sizeof(kaArray*));
    }
    rows_ = nullptr;
    size_ = capacity_ = 0;
    return cell.release();
}

kaArray* kaCreateString_UTF16(std::u16string_view text) {
    kaArray* row = createRow(text.size());
    std::ranges::copy(text, reinterpret_cast<char16_t*>(row->data()));
    return row;
}

kaArray* kaCreateStringFromNChars(std::string_view bytes) {
    auto* converter = AutoRestoreUnicodeConverterName::selected();
    if (!converter || bytes.empty()) return kaCreateString(bytes);
    // Bytes may hold no character, only a byte-order mark. The result is a row all the same.
    kaArray* row = kaCreateString_UTF16(converter->toUnicode(bytes));
    kaSetDimensions(row, {1, row->count});
    return row;
}

// The view points into the array, so it is valid only while the array and its data stay in place.
// NULs are part of it.
std::u16string_view kaGetChars(const kaArray* array) {
    if (array->id != ClassId::Char) kaErrMsg(HostMessage::StringExpected);
    return {reinterpret_cast<const char16_t*>(array->data()), array->count};
}

std::string kaArrayToStdString(const kaArray* array) {
    return utf16_to_lcp(kaGetChars(array));
}

// Unlike kaArrayToStdString, this stops at the first NUL and answers a null or non-char array with
// no value.
std::optional<std::string> kaArray2String(const kaArray* array) {
    if (!array || !kaIsChar(array)) return std::nullopt;
    return utf16_to_lcp(beforeNul(kaGetChars(array)));
}

// The size includes a terminator. For a size of 4, "abc" fits and gives true, while "abcd" is cut
// to a limit of 3 and gives false.
BoundedText kaGetString(const kaArray* array, std::size_t bufferSize) {
    if (!kaIsChar(array) || bufferSize == 0) return {{}, false};
    // No unit takes less than a byte, so those past the buffer's size need no converting.
    const std::string text = utf16_to_lcp(beforeNul(kaGetChars(array).substr(0, bufferSize + 1)));
    return {std::string(utCutText(text, bufferSize - 1)), text.size() < bufferSize};
}

kaArray* kaArrayToByteChars(const kaArray* array) {
    auto* converter = AutoRestoreUnicodeConverterName::selected();
    const std::string bytes =
        converter ? converter->fromUnicode(kaGetChars(array)) : kaArrayToStdString(array);
    // One row gives a row of bytes, and any other shape, 0 by 0 included, a column.
    kaArray* vector = kaGetM(array) == 1
                          ? kaCreateUninitNumericArray({1, bytes.size()}, ClassId::Uint8)
                          : kaCreateUninitNumericArray({bytes.size(), 1}, ClassId::Uint8);
    std::memcpy(vector->data(), bytes.data(), bytes.size());
    return vector;
}
