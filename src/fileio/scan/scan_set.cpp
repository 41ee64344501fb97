/*
 * Turns the text of a set into sorted, disjoint ranges of code points, which the binary search in
 * `accepts` depends on.
 */
#include "fileio/scan/scan_set.h"

#include <algorithm>

#include <unicode/utf16.h>

#include "korvex/ascii.h"

namespace Vantrel::FileIO {
namespace {

char32_t takeCodePoint(std::u16string_view& text) {
    std::size_t length = 0;
    char32_t c = 0;
    U16_NEXT(text, length, text.size(), c);
    text.remove_prefix(length);
    return c;
}

}  // namespace

ScanSet::ScanSet(std::u16string_view text) : negated_(takePrefix(text, u"^")) {
    HostVector<Range> written;
    while (!text.empty()) {
        const char32_t first = takeCodePoint(text);
        // A '-' makes a range only with a character after it, so "a-" holds 'a' and '-'.
        const bool isRange = text.size() > 1 && takePrefix(text, u"-");
        const char32_t last = isRange ? takeCodePoint(text) : first;
        written.push_back({std::min(first, last), std::max(first, last)});
    }

    std::ranges::sort(written, {}, &Range::low);
    for (const Range range : written) {
        // Overlapping ranges are joined: "a-fc-z" becomes a-z.
        if (ranges_.empty() || range.low > ranges_.back().high) {
            ranges_.push_back(range);
        } else {
            ranges_.back().high = std::max(ranges_.back().high, range.high);
        }
    }
}

}  // namespace Vantrel::FileIO
