// Characters of UTF-8 text, and sets of them for textscan's delimiters and white space.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace Vantrel::FileIO {

/// A character of UTF-8 text with its length in bytes. A stray byte counts as a character.
struct Utf8Char {
    static constexpr char32_t none = 0xFFFFFFFF;

    char32_t code = none;
    std::size_t size = 0;

    /// False at the end of the text.
    explicit operator bool() const { return size != 0; }
};

Utf8Char firstCharOf(std::string_view text);

/// A set of characters that is quick to ask about ASCII.
class CharSet {
public:
    CharSet() = default;
    explicit CharSet(std::string_view characters);

    bool empty() const { return members_.empty(); }

    bool contains(char32_t code) const {
        return code < ascii_.size() ? ascii_[code] : members_.find(code) != std::u32string::npos;
    }
    bool contains(Utf8Char c) const { return contains(c.code); }

    bool intersects(const CharSet& other) const;
    CharSet operator+(const CharSet& other) const;
    CharSet operator-(const CharSet& other) const;

private:
    void add(char32_t code);

    std::u32string members_;
    std::array<bool, 128> ascii_{};
};

}  // namespace Vantrel::FileIO
