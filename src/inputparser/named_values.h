// What a parser keeps its arguments and results in.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "korvex/ascii.h"
#include "korvex/ka.h"

/// An array that is kept from one call to the next. Copies share its data.
class ArrayHolder {
public:
    ArrayHolder() = default;
    explicit ArrayHolder(const kaArray* arrayOrNull)
        : array_(arrayOrNull ? kaCreateSharedDataCopy(arrayOrNull) : nullptr) {}
    ArrayHolder(const ArrayHolder& other) : ArrayHolder(other.array_.get()) {}
    ArrayHolder(ArrayHolder&&) = default;
    ArrayHolder& operator=(const ArrayHolder& other) { return *this = ArrayHolder(other); }
    ArrayHolder& operator=(ArrayHolder&&) = default;

    /// Holding nothing reads as [].
    const kaArray* get() const { return kaOrEmpty(array_); }
    kaArray* createCopy() const { return kaCreateSharedDataCopy(get()); }

private:
    ArrayPtr array_;
};

/// Orders names by their bytes. Unless it is case-sensitive, ASCII letters count as lower case.
struct NameOrder {
    bool caseSensitive = false;

    bool operator()(std::string_view a, std::string_view b) const {
        if (caseSensitive) return a < b;
        const auto fold = [](char c) { return static_cast<unsigned char>(asciiLower(c)); };
        return std::ranges::lexicographical_compare(a, b, {}, fold, fold);
    }
};

/// An entry keeps the spelling under which it was first stored.
template <class T>
using NameMap = std::map<std::string, T, NameOrder>;
