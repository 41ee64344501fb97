// The matches of one pattern in one text, and the seven outputs that regexp makes of them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "korvex/ka.h"
#include "korvex/regex.h"

#include "fileio/stream/output_buffer.h"

/// A match, as offsets from 0: `end` is just past it.
struct MatchRecord {
    std::size_t start;
    std::size_t end;
};

struct MatchSummary {
    std::u16string_view text;
    const RE_Tree* pattern = nullptr;
    bool all = true;  ///< False for 'once', whose outputs are not wrapped in a cell.
    HostVector<MatchRecord> matches;
    /// Where the starts are all that is asked for, they go straight into their row, and not into
    /// `matches`.
    Vantrel::FileIO::OutputBuffer* starts = nullptr;
    HostVector<RE_Token> tokens;  ///< Of one match after another, when an output needs them.

    RE_Token_Stack tokensOf(std::size_t match) const {
        return {tokens.data() + match * pattern->tokenCount(), pattern->tokenCount()};
    }
};

struct RegexpOutput {
    const char* word;
    kaArray* (*build)(const MatchSummary&);
    bool needsTokens = false;
};

/// In the order in which they are returned by default.
extern const std::array<RegexpOutput, 7> regexpOutputs;
