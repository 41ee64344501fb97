// The parse tree of K source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "syntax/token.h"

namespace korvex::syntax {

/// What a node is. Each comment gives the node's children, and its `text` where it has one.
enum class NodeKind : std::uint8_t {
    // Expressions
    Number,     ///< `number`; text: as written
    Imaginary,  ///< `number`; text: as written
    Text,       ///< text: the characters
    Name,       ///< text: the name
    LastIndex,  ///< `end` in a subscript
    Colon,      ///< a lone `:` in a subscript
    Group,      ///< (expression)
    Unary,      ///< `op`: operand, which a transpose in a Chain lacks
    Binary,     ///< `op`: left, right; in a Chain, only right
    Chain,      ///< operand, then two or more Unary or Binary of one precedence, applied in turn;
                ///< `position`: of the first operator
    Range,      ///< first, [step,] last
    Matrix,     ///< Row...
    Cells,      ///< Row...
    Row,        ///< expression...
    Handle,     ///< text: the function's name, with any packages
    Lambda,     ///< Names (parameters), expression; text: as written
    Index,      ///< expression, then one or more of the next four; calls look the same

    // Levels of an Index
    Parens,        ///< expression...
    Braces,        ///< expression...
    Field,         ///< text: the field's name
    DynamicField,  ///< expression

    // Statements
    Expression,          ///< expression
    Assignment,          ///< target (a Name, or an Index of one), expression
    MultipleAssignment,  ///< target..., expression
    Command,             ///< Name, Text...
    Shell,               ///< text: the command
    If,                  ///< Branch..., then a Block if there is an `else`
    Branch,              ///< condition, Block
    For,                 ///< Name, expression, Block
    While,               ///< condition, Block
    Try,                 ///< Block, Block (empty without `catch`), then the Name on `catch` if any
    Break,
    Continue,
    Return,
    Global,      ///< Name...
    Persistent,  ///< Name...

    // Structure
    Block,     ///< statement...
    Names,     ///< Name...
    Function,  ///< Names (outputs), Names (inputs), Block, nested Function...; text: its name
    File,      ///< statement... for a script, Function... for a function file
};

struct Node {
    NodeKind kind = NodeKind::File;
    TokenKind op = TokenKind::Invalid;
    bool silent = false;       ///< a statement that ends in `;`
    std::uint16_t height = 1;  ///< of this subtree; the parser bounds it, so walks may recurse
    std::uint32_t id = 0;      ///< unique in its tree and below `Tree::nodeCount`, for side tables
    Position position;         ///< of the operator of a Binary or Chain, else of the first token
    double number = 0;
    std::string text;
    std::vector<Node> children;

    const Node& operator[](std::size_t index) const { return children[index]; }
};

struct Comment {
    std::string text;  ///< from its `%` to the end of the line
    Position position;
};

struct Tree {
    Node root;
    std::vector<Comment> comments;
    std::uint32_t nodeCount = 0;

    bool isFunctionFile() const {
        return !root.children.empty() && root[0].kind == NodeKind::Function;
    }
};

}  // namespace korvex::syntax
