// The part of the K parser that reads expressions.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/parser.h"

namespace korvex::syntax {

/// The lower half of the parser: the token cursor, the making of nodes, and expressions.
class ExpressionParser {
protected:
    explicit ExpressionParser(std::string_view source);

    /// Counts one level of the parser's own recursion.
    class Nesting {
    public:
        explicit Nesting(ExpressionParser& parser);
        ~Nesting() { --parser_.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        ExpressionParser& parser_;
    };

    const Token& peek(std::size_t ahead = 0) const;
    const Token& take();
    bool at(TokenKind kind) const { return peek().kind == kind; }
    bool atAnyOf(std::initializer_list<TokenKind> kinds) const;
    bool accept(TokenKind kind);
    void expect(TokenKind kind, std::string_view description);

    [[noreturn]] void fail(const std::string& message, Position position) const;
    [[noreturn]] void failExpecting(std::string_view description) const;

    /// A node at the current token.
    Node open(NodeKind kind);
    Node make(NodeKind kind, Position position);
    void add(Node& parent, Node child) const;

    Node expression();
    Node name();
    /// Names separated by commas or blanks, up to and including `closer`.
    Node names(TokenKind closer);

    std::vector<Token> tokens_;  ///< without comments and continuations
    Tree tree_;

private:
    /// The innermost brackets around the cursor. In a List, blanks separate values.
    enum class Context : std::uint8_t { Plain, List };

    std::string takeName();
    Node enclosed(Context context);
    Node binary(int minPrecedence);
    /// `value`, the result of an operation, followed by `next`, another of its precedence that
    /// lacks its left side. A run of them is one Chain, so that a long sum nests no deeper than
    /// a short one.
    Node chained(Node value, Node next);
    Node range(Node first);
    Node prefixed(bool isExponent);
    Node postfixed(bool isExponent);
    Node primary();
    Node number();
    Node handle();
    Node list(NodeKind kind, TokenKind closer, std::string_view closerText);
    Node level();
    Node arguments(NodeKind kind, TokenKind closer, std::string_view expected);
    Node operation(NodeKind kind);
    bool startsNextElement() const;

    std::size_t next_ = 0;
    int depth_ = 0;
    int openSubscripts_ = 0;
    Context context_ = Context::Plain;
};

}  // namespace korvex::syntax
