/*
 * Cuts K source into tokens with a small state machine, since the meaning of a character depends
 * on what came before it. tokenize() splits the source into lines; for each, readLine() skips
 * blanks, match() classifies and measures the next token from the current state, and note()
 * updates that state before the next one is matched. Open lists and a `...` carry over to the
 * following line, so one Tokenizer must see the lines in order. Token texts are views into the
 * source, which has to outlive them.
 */
#include "syntax/tokenizer.h"

#include <algorithm>
#include <optional>

#include "korvex/ascii.h"
#include "korvex/ut.h"

namespace korvex::syntax {
namespace {

using enum TokenKind;

struct Spelling {
    std::string_view text;
    TokenKind kind;
};

constexpr Spelling keywords[] = {
    {"break", Break}, {"catch", Catch},           {"continue", Continue},
    {"else", Else},   {"elseif", ElseIf},         {"end", End},
    {"for", For},     {"function", Function},     {"global", Global},
    {"if", If},       {"persistent", Persistent}, {"return", Return},
    {"try", Try},     {"while", While},
};

// Longer spellings first, so that the first match is the longest.
constexpr Spelling symbols[] = {
    {".*", DotStar},      {"./", DotSlash}, {".^", DotCaret},  {"<=", LessEqual},
    {">=", GreaterEqual}, {"==", Equal},    {"~=", NotEqual},  {"&&", AndAnd},
    {"||", OrOr},         {"(", LeftParen}, {")", RightParen}, {"[", LeftBracket},
    {"]", RightBracket},  {"{", LeftBrace}, {"}", RightBrace}, {",", Comma},
    {";", Semicolon},     {":", Colon},     {".", Dot},        {"@", At},
    {"=", Assign},        {"+", Plus},      {"-", Minus},      {"*", Star},
    {"/", Slash},         {"^", Caret},     {"<", Less},       {">", Greater},
    {"~", Not},           {"&", And},       {"|", Or},
};

constexpr std::string_view ellipsis = "...";
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// In UTF-8 the bytes after the first of a character have the form 10xxxxxx.
bool isTrailingByte(char c) {
    return (c & 0xC0) == 0x80;
}
bool isOneOf(char c, std::string_view set) {
    return set.find(c) != std::string_view::npos;
}

// Past the end it yields a NUL, which is in none of the sets tested here, so callers can look
// ahead without checking the length.
char at(std::string_view text, std::size_t index) {
    return index < text.size() ? text[index] : '\0';
}

std::size_t skip(std::string_view text, std::size_t from, bool (*test)(char)) {
    while (from < text.size() && test(text[from])) ++from;
    return from;
}

const Spelling* findKeyword(std::string_view word) {
    const auto found = std::ranges::find(keywords, word, &Spelling::text);
    return found == std::end(keywords) ? nullptr : found;
}

const Spelling* findSymbol(std::string_view rest) {
    const auto found = std::ranges::find_if(
        symbols, [&](const Spelling& symbol) { return rest.starts_with(symbol.text); });
    return found == std::end(symbols) ? nullptr : found;
}

std::size_t numberLength(std::string_view rest) {
    std::size_t end = skip(rest, 0, isAsciiDigit);
    // In `2.^x` and `2...` the dot belongs to what follows.
    if (at(rest, end) == '.' && !isOneOf(at(rest, end + 1), "*/^") &&
        !rest.substr(end).starts_with(ellipsis)) {
        end = skip(rest, end + 1, isAsciiDigit);
    }
    // An exponent counts only if a digit follows: `1e-3` is 4 long, but in `3e` the number ends
    // after 1, and match() then makes the whole Invalid.
    if (isOneOf(at(rest, end), "eE")) {
        const std::size_t digits = end + (isOneOf(at(rest, end + 1), "+-") ? 2 : 1);
        if (isAsciiDigit(at(rest, digits))) end = skip(rest, digits, isAsciiDigit);
    }
    return isOneOf(at(rest, end), "ij") ? end + 1 : end;
}

/// The length of the quoted text at the start of `rest`, if it is closed.
std::optional<std::size_t> textLength(std::string_view rest) {
    // A doubled quote stands for one inside the text, so both are stepped over. In `'it''s'` the
    // quote at 3 is followed by another, the search goes on from 5, and the one at 6 closes the
    // text: length 7.
    for (std::size_t quote = rest.find('\'', 1); quote != std::string_view::npos;
         quote = rest.find('\'', quote + 2)) {
        if (at(rest, quote + 1) != '\'') return quote + 1;
    }
    return std::nullopt;
}

/// A word runs to a blank or separator outside quotes and parentheses, as in `which f(1, 2)`.
std::optional<std::size_t> wordLength(std::string_view rest) {
    std::size_t end = 0;
    for (int depth = 0; end < rest.size();) {
        const char c = rest[end];
        // A `%` ends the word even inside parentheses. An unmatched `)` takes the depth below 0,
        // where blanks must still end the word.
        if (c == '%' || (depth <= 0 && (isAsciiSpace(c) || c == ',' || c == ';'))) break;
        depth += (c == '(') - (c == ')');
        // A quoted part is taken in one step, so blanks, separators and parentheses in it have no
        // effect.
        const auto length = c == '\'' ? textLength(rest.substr(end)) : 1;
        if (!length) return std::nullopt;
        end += *length;
    }
    return end;
}

/// Whether what follows the name that opens a statement makes it a command: `cd ..`, `save -ascii`
/// and `format +` are; `x = 1`, `f (x)` and `x - 1` are not.
bool startsCommandWords(std::string_view afterName) {
    const std::string_view rest = afterName.substr(skip(afterName, 0, isAsciiSpace));
    // Equal sizes mean that no blank follows the name, as in `f(x)`.
    if (rest.empty() || rest.size() == afterName.size()) return false;
    if (isOneOf(rest[0], "=(,;%<>&|^") || rest.starts_with("~=") || rest.starts_with(ellipsis)) {
        return false;
    }
    const Spelling* symbol = findSymbol(rest);
    // What starts no operator, such as a letter or a quote, begins an argument. So do a dot and a
    // `~`, as `~=` and `...` have been ruled out above.
    if (!symbol || symbol->kind == Dot || symbol->kind == Not) return true;
    // An operator with no blank behind it belongs to an argument, as in `save -ascii`; in `x - 1`
    // a blank and an operand follow. With nothing left to operate on, as in `format +`, the
    // operator is itself the argument.
    const std::size_t next = skip(rest, symbol->text.size(), isAsciiSpace);
    return next == symbol->text.size() || next == rest.size() || isOneOf(rest[next], ",;%");
}

}  // namespace

bool isKeyword(std::string_view word) {
    return findKeyword(word) != nullptr;
}

bool isName(std::string_view word) {
    return word.size() <= utMaxNameLength && utIsIdentifier(word);
}

void Tokenizer::readLine(std::string_view line, std::vector<Token>& tokens) {
    ++line_;
    continued_ = false;
    const auto emit = [&](Match match, std::size_t start, bool spaceBefore) {
        tokens.push_back({match.kind,
                          line.substr(start, match.length),
                          {line_, static_cast<int>(start) + 1},
                          spaceBefore});
        note(tokens.back(), line.substr(start + match.length));
    };
    for (std::size_t end = 0, start; (start = skip(line, end, isAsciiSpace)) < line.size();) {
        // The first token of a line counts as set apart, so after `[a ...` a quote that starts the
        // next line opens a text.
        const bool spaceBefore = start > end || start == 0;
        const Match found = match(line.substr(start), spaceBefore);
        emit(found, start, spaceBefore);
        end = start + found.length;
    }
    if (!continued_) emit({LineEnd, 0}, line.size(), true);
}

Tokenizer::Match Tokenizer::match(std::string_view rest, bool spaceBefore) const {
    const char first = rest[0];
    if (first == '%') return {Comment, rest.size()};
    if (rest.starts_with(ellipsis)) return {Continuation, rest.size()};
    // A comma or semicolon falls through to the symbols and ends the command. wordLength()
    // therefore never starts at one and gives at least 1, which keeps the loop in readLine()
    // moving.
    if (inCommand_ && first != ',' && first != ';') {
        const auto length = wordLength(rest);
        return {length ? Word : UnclosedText, length.value_or(rest.size())};
    }
    if (first == '!' && atStatementStart_) return {Shell, rest.size()};
    if (isAsciiLetter(first)) {
        const std::size_t length = skip(rest, 0, isNameCharacter);
        return {kindOfWord(rest.substr(0, length)), length};
    }
    if (isAsciiDigit(first) || (first == '.' && isAsciiDigit(at(rest, 1)))) {
        const std::size_t length = numberLength(rest);
        // Name characters stuck to a number, as in `2x`, make one Invalid token and not a number
        // with a name after it.
        const std::size_t end = skip(rest, length, isNameCharacter);
        return {end == length ? Number : Invalid, end};
    }
    if (first == '\'') {
        // In `a'` the quote transposes, while in `[a 'b']` the blank makes it open a text.
        if (followsValue(spaceBefore)) return {Transpose, 1};
        const auto length = textLength(rest);
        return {length ? Text : UnclosedText, length.value_or(rest.size())};
    }
    if (const Spelling* symbol = findSymbol(rest)) return {symbol->kind, symbol->text.size()};
    return {Invalid, skip(rest, 1, isTrailingByte)};
}

TokenKind Tokenizer::kindOfWord(std::string_view word) const {
    // After a dot a keyword is a plain name, as in `s.end`. Within brackets `end` becomes
    // LastIndex, so that `x(end)` does not close a block.
    const Spelling* keyword = previous_ == Dot ? nullptr : findKeyword(word);
    if (!keyword) return Name;
    return keyword->kind == End && !open_.empty() ? LastIndex : keyword->kind;
}

/// Whether a token here applies to the value before it, and does not start a new one.
bool Tokenizer::followsValue(bool spaceBefore) const {
    const bool inList = !open_.empty() && open_.back() == Enclosure::List;
    return afterValue_ && !(spaceBefore && inList);
}

void Tokenizer::note(const Token& token, std::string_view restOfLine) {
    bool isValue = false;
    bool endsStatement = false;
    switch (token.kind) {
        // Returning early keeps the state, so the next line goes on as if unbroken, even in the
        // middle of a command.
        case Continuation: continued_ = true; return;
        case Comment: return;
        case Name:
            // atStatementStart_ still describes the place before this name, as it is updated only
            // below.
            inCommand_ = atStatementStart_ && startsCommandWords(restOfLine);
            [[fallthrough]];
        case Number:
        case Text:
        case LastIndex:
        case Transpose: isValue = true; break;
        case LeftParen:
            open_.push_back(previous_ == At ? Enclosure::Parameters : Enclosure::Arguments);
            break;
        case LeftBracket: open_.push_back(Enclosure::List); break;
        case LeftBrace:
            open_.push_back(followsValue(token.spaceBefore) ? Enclosure::Arguments
                                                            : Enclosure::List);
            break;
        case RightParen:
        case RightBracket:
        case RightBrace:
            // `f(x)'` transposes a result, but the parentheses of `@(x)` only list parameters, so
            // a quote after them opens a text.
            isValue = open_.empty() || open_.back() != Enclosure::Parameters;
            if (!open_.empty()) open_.pop_back();
            break;
        case LineEnd:
            // Only a list goes on over a line end; other brackets were left open by mistake.
            if (!open_.empty() && open_.back() != Enclosure::List) open_.clear();
            [[fallthrough]];
        case Comma:
        case Semicolon:
        // A statement can follow `else`, `try` or `catch` directly, with no separator between, so
        // a command such as `else cd ..` is recognised.
        case Else:
        case Try:
        case Catch: endsStatement = open_.empty(); break;
        default: break;
    }
    previous_ = token.kind;
    afterValue_ = isValue;
    atStatementStart_ = endsStatement;
    if (endsStatement) inCommand_ = false;
}

std::vector<Token> tokenize(std::string_view source) {
    if (source.starts_with(byteOrderMark)) source.remove_prefix(byteOrderMark.size());
    std::vector<Token> tokens;
    Tokenizer tokenizer;
    while (!source.empty()) {
        const std::size_t end = std::min(source.find_first_of("\r\n"), source.size());
        tokenizer.readLine(source.substr(0, end), tokens);
        source.remove_prefix(end);
        // Trying LF right after CR makes CR LF one line end, which keeps the line numbers right.
        if (source.starts_with('\r')) source.remove_prefix(1);
        if (source.starts_with('\n')) source.remove_prefix(1);
    }
    tokens.push_back({EndOfInput, source, tokens.empty() ? Position{} : tokens.back().position});
    return tokens;
}

std::string_view spellingOf(TokenKind kind) {
    const auto found = std::ranges::find(symbols, kind, &Spelling::kind);
    return found == std::end(symbols) ? std::string_view() : found->text;
}

std::string unquote(std::string_view token) {
    std::string text;
    bool quoted = false;
    // Quotes switch `quoted` and are dropped, wherever they stand: the word `a'b c'd` gives `ab
    // cd`.
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token[i] != '\'') {
            text += token[i];
        } else if (quoted && at(token, i + 1) == '\'') {
            // Keeps one quote of the pair and steps over the second, which would otherwise end the
            // quoting: `'it''s'` gives `it's`.
            text += token[i++];
        } else {
            quoted = !quoted;
        }
    }
    return text;
}

}  // namespace korvex::syntax
