// The tokens of K source, and places in it.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvex::syntax {

/// A place in the source. Both numbers count from 1; columns count bytes.
struct Position {
    int line = 1;
    int column = 1;
};

enum class TokenKind : std::uint8_t {
    Name,
    Number,  ///< with its `i` or `j`, if imaginary
    Text,    ///< with its quotes
    Word,    ///< an argument of the command form, with any quotes
    Shell,   ///< `!` and the rest of the line

    Break,
    Catch,
    Continue,
    Else,
    ElseIf,
    End,
    For,
    Function,
    Global,
    If,
    Persistent,
    Return,
    Try,
    While,

    LastIndex,  ///< `end` inside brackets
    LeftParen,
    RightParen,
    LeftBracket,
    RightBracket,
    LeftBrace,
    RightBrace,
    Comma,
    Semicolon,
    Colon,
    Dot,
    At,
    Assign,

    Plus,
    Minus,
    Star,
    Slash,
    Caret,
    DotStar,
    DotSlash,
    DotCaret,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Equal,
    NotEqual,
    Not,
    And,
    Or,
    AndAnd,
    OrOr,
    Transpose,

    Comment,       ///< `%` and the rest of the line
    Continuation,  ///< `...` and the rest of the line, which then has no LineEnd
    LineEnd,
    UnclosedText,  ///< a quote that its line does not close
    Invalid,       ///< a character that has no place in the language
    EndOfInput,
};

struct Token {
    TokenKind kind = TokenKind::EndOfInput;
    std::string_view text;  ///< points into the source
    Position position;
    bool spaceBefore = false;  ///< blanks separate the elements of `[...]` and `{...}`
};

/// 1 for the keyword that opens a block of statements, -1 for `end`. Functions do not count.
constexpr int blocksOpenedBy(TokenKind kind) {
    using enum TokenKind;
    return (kind == If || kind == For || kind == While || kind == Try) - (kind == End);
}

bool isKeyword(std::string_view word);

/// A letter, then letters, digits and underscores, `utMaxNameLength` at most. Keywords pass.
bool isName(std::string_view word);

}  // namespace korvex::syntax
