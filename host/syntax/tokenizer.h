// Splits K source into tokens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "syntax/token.h"

namespace korvex::syntax {

/// Splits K source into tokens, line by line. It never fails: what it cannot read becomes an
/// Invalid or UnclosedText token.
class Tokenizer {
public:
    /// Appends the tokens of the next line, which is given without its line end.
    void readLine(std::string_view line, std::vector<Token>& tokens);

    /// Whether the next line belongs to the statement of the last: after `...` or inside brackets.
    bool continuesStatement() const { return continued_ || !open_.empty(); }

private:
    /// What an open bracket encloses. Only in a List do blanks separate values.
    enum class Enclosure : std::uint8_t { Arguments, Parameters, List };

    /// A token's kind and length, before it is placed.
    struct Match {
        TokenKind kind;
        std::size_t length;
    };

    Match match(std::string_view rest, bool spaceBefore) const;
    TokenKind kindOfWord(std::string_view word) const;
    bool followsValue(bool spaceBefore) const;
    void note(const Token& token, std::string_view restOfLine);

    std::vector<Enclosure> open_;
    TokenKind previous_ = TokenKind::LineEnd;
    int line_ = 0;
    bool afterValue_ = false;
    bool atStatementStart_ = true;
    bool inCommand_ = false;
    bool continued_ = false;
};

/// All tokens of a source, comments included, closed by EndOfInput. Lines end at LF, CR LF or CR.
std::vector<Token> tokenize(std::string_view source);

/// How an operator, bracket or separator is written; empty for any other kind.
std::string_view spellingOf(TokenKind kind);

/// The characters that a Text or Word token stands for.
std::string unquote(std::string_view token);

}  // namespace korvex::syntax
