// The texts of the numbers in one array, in the selected display code.
#pragma once

#include <cstddef>
#include <string>

#include "korvex/console.h"

namespace korvex::io {

DisplayCode displayCode() noexcept;

/// Chooses one notation for all numbers of a plain array, so that they line up in columns.
class NumberFormat {
public:
    explicit NumberFormat(const kaArray* array);

    /// A stored element, as short as it can be.
    std::string text(std::size_t index) const;
    /// The same with the gap before a column, padded so that all elements are equally wide.
    std::string column(std::size_t index) const;

private:
    struct Parts {
        std::string real;
        std::string imaginary;  ///< Without its sign; empty for a real array.
        bool minus = false;
    };

    void chooseNotation();
    Parts parts(std::size_t index) const;
    template <class T>
    std::string format(T value) const;
    std::string formatFinite(double value) const;

    const kaArray* array_;
    DisplayCode code_ = displayCode();
    const char* notation_ = "%.*g";
    int precision_ = 0;
    std::size_t realWidth_ = 0;
    std::size_t imaginaryWidth_ = 0;
};

}  // namespace korvex::io
