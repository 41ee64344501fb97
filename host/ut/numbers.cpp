#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "korvex/ut.h"

namespace {

/// For an unsigned number that no double can hold: whether it is too large, not too small.
bool isTooLarge(std::string_view number) {
    const std::string_view digits = number.substr(0, number.find_first_of("eE"));
    const auto point = static_cast<std::int64_t>(std::min(digits.find('.'), digits.size()));
    const std::int64_t magnitude =
        point - static_cast<std::int64_t>(digits.find_first_not_of("0."));
    if (digits.size() == number.size()) return magnitude > 0;

    std::string_view exponentText = number.substr(digits.size() + 1);
    if (exponentText.starts_with('+')) exponentText.remove_prefix(1);
    std::int64_t exponent = 0;
    if (std::from_chars(exponentText.begin(), exponentText.end(), exponent).ec != std::errc{}) {
        return !exponentText.starts_with('-');
    }
    return exponent > -magnitude;
}

}  // namespace

ParsedNumber ut_strtod(std::string_view text) noexcept {
    const bool negative = text.starts_with('-');
    const std::size_t signLength = negative || text.starts_with('+');
    text.remove_prefix(signLength);
    if (text.starts_with('-')) return {0, 0};

    double value = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), value);
    if (error == std::errc::invalid_argument) return {0, 0};
    // A NaN takes neither a sign nor C's "(payload)".
    if (std::isnan(value)) return {std::numeric_limits<double>::quiet_NaN(), signLength + 3};

    const std::string_view number(text.begin(), end);
    if (error == std::errc::result_out_of_range) {
        value = isTooLarge(number) ? std::numeric_limits<double>::infinity() : 0;
    }
    return {negative ? -value : value, signLength + number.size()};
}
