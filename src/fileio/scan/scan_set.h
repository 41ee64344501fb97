// The characters that a %[...] directive reads.
#pragma once

#include <algorithm>
#include <string_view>

#include "korvex/ut.h"

namespace Vantrel::FileIO {

class ScanSet {
public:
    /// From the text between the brackets. A leading '^' negates the set, a range may be written
    /// from either end, and a '-' that comes first or last is a member.
    explicit ScanSet(std::u16string_view text);

    bool accepts(char32_t c) const {
        const auto range = std::ranges::lower_bound(ranges_, c, {}, &Range::high);
        const bool isMember = range != ranges_.end() && range->low <= c;
        return isMember != negated_;
    }

private:
    struct Range {
        char32_t low, high;
    };

    bool negated_;
    HostVector<Range> ranges_;  ///< In order, and without overlaps.
};

}  // namespace Vantrel::FileIO
