#include "strfun/regexp_outputs.h"

#include <string>
#include <vector>

#include "korvex/unicode.h"

#include "strfun/position_row.h"

namespace {

/// A row of cells, element i of which is `build(i)`.
kaArray* cellRow(std::size_t count, auto build) {
    kaArray* row = kaCreateCellMatrix(1, count);
    for (std::size_t i = 0; i < count; ++i) kaSetCell(row, i, build(i));
    return row;
}

/// A cell of what `build` makes of each match; after 'once', the one value itself.
kaArray* perMatch(const MatchSummary& summary, auto build) {
    if (summary.matches.empty()) return kaCreateCellMatrix(0, 0);
    return summary.all ? cellRow(summary.matches.size(), build) : build(0);
}

kaArray* textBetween(const MatchSummary& summary, std::size_t begin, std::size_t end) {
    return kaCreateString_UTF16(summary.text.substr(begin, end - begin));
}

kaArray* tokenText(const MatchSummary& summary, const RE_Token& token) {
    return kaCreateString_UTF16(token.in(summary.text));
}

kaArray* buildStart(const MatchSummary& summary) {
    if (summary.starts) {
        const std::size_t count = summary.starts->count();
        return summary.starts->makeArray(count == 0 ? 0 : 1, count);
    }
    return positionRow(summary.matches, [](MatchRecord match) { return match.start + 1; });
}

kaArray* buildEnd(const MatchSummary& summary) {
    return positionRow(summary.matches, &MatchRecord::end);
}

kaArray* buildTokenExtents(const MatchSummary& summary) {
    return perMatch(summary, [&](std::size_t match) {
        const RE_Token_Stack tokens = summary.tokensOf(match);
        kaArray* result = kaCreateDoubleMatrix(tokens.size(), tokens.empty() ? 0 : 2);
        const auto extents = kaWritableElements<double>(result);
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            extents[i] = static_cast<double>(tokens[i].offset + 1);
            extents[tokens.size() + i] = static_cast<double>(tokens[i].end());
        }
        return result;
    });
}

kaArray* buildMatch(const MatchSummary& summary) {
    if (summary.matches.empty() && !summary.all) return kaCreateString("");
    return perMatch(summary, [&](std::size_t i) {
        return textBetween(summary, summary.matches[i].start, summary.matches[i].end);
    });
}

kaArray* buildTokens(const MatchSummary& summary) {
    return perMatch(summary, [&](std::size_t match) {
        const RE_Token_Stack tokens = summary.tokensOf(match);
        return cellRow(tokens.size(), [&](std::size_t i) { return tokenText(summary, tokens[i]); });
    });
}

kaArray* createNamesStruct(std::size_t count, std::span<const RE_Token_Name> names) {
    std::vector<std::string> fields;
    for (const RE_Token_Name& entry : names) fields.push_back(utf16_to_lcp(entry.name));
    return kaCreateStructMatrix(count == 0 ? 0 : 1, count, std::move(fields));
}

kaArray* buildNames(const MatchSummary& summary) {
    const auto names = summary.pattern->treeNames();
    const std::size_t count = summary.matches.size();
    kaArray* result = createNamesStruct(count, names);
    for (std::size_t match = 0; match < count; ++match) {
        for (std::size_t field = 0; field < names.size(); ++field) {
            if (const RE_Token* token = summary.tokensOf(match).get(names[field])) {
                kaSetFieldByNumber(result, match, field, tokenText(summary, *token));
            }
        }
    }
    return result;
}

kaArray* buildSplit(const MatchSummary& summary) {
    const auto& matches = summary.matches;
    return cellRow(matches.size() + 1, [&](std::size_t i) {
        const std::size_t begin = i == 0 ? 0 : matches[i - 1].end;
        const std::size_t end = i == matches.size() ? summary.text.size() : matches[i].start;
        return textBetween(summary, begin, end);
    });
}

}  // namespace

constinit const std::array<RegexpOutput, 7> regexpOutputs{{
    {"start", buildStart},
    {"end", buildEnd},
    {.word = "tokenextents", .build = buildTokenExtents, .needsTokens = true},
    {"match", buildMatch},
    {.word = "tokens", .build = buildTokens, .needsTokens = true},
    {.word = "names", .build = buildNames, .needsTokens = true},
    {"split", buildSplit},
}};
