#include "syntax/expression_parser.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <unordered_set>
#include <utility>

#include "korvex/ut.h"

#include "syntax/tokenizer.h"

namespace korvex::syntax {
namespace {

using T = TokenKind;

constexpr int maxNesting = 200;
constexpr int maxHeight = 1000;
constexpr int rangePrecedence = 6;
constexpr const char* tooDeep = "The code is nested too deeply.";

/// Of the binary operators below the prefix operators; 0 for any other token.
int precedence(TokenKind kind) {
    switch (kind) {
        case T::OrOr: return 1;
        case T::AndAnd: return 2;
        case T::Or: return 3;
        case T::And: return 4;
        case T::Less:
        case T::LessEqual:
        case T::Greater:
        case T::GreaterEqual:
        case T::Equal:
        case T::NotEqual: return 5;
        case T::Colon: return rangePrecedence;
        case T::Plus:
        case T::Minus: return 7;
        case T::Star:
        case T::Slash:
        case T::DotStar:
        case T::DotSlash: return 8;
        default: return 0;
    }
}

std::string describe(const Token& token) {
    constexpr std::size_t longestShown = 30;
    if (token.kind == T::LineEnd) return "the end of the line";
    if (token.kind == T::EndOfInput) return "the end of the code";
    if (token.kind == T::Text || token.text.size() > longestShown) return "a text";
    if (static_cast<unsigned char>(token.text[0]) < ' ') return "a control character";
    return "'" + std::string(token.text) + "'";
}

}  // namespace

ExpressionParser::ExpressionParser(std::string_view source) : tokens_(tokenize(source)) {
    for (const Token& token : tokens_) {
        if (token.kind == T::Comment) {
            tree_.comments.push_back({std::string(token.text), token.position});
        }
    }
    std::erase_if(tokens_, [](const Token& token) {
        return token.kind == T::Comment || token.kind == T::Continuation;
    });
}

ExpressionParser::Nesting::Nesting(ExpressionParser& parser) : parser_(parser) {
    if (++parser.depth_ > maxNesting) parser.fail(tooDeep, parser.peek().position);
}

const Token& ExpressionParser::peek(std::size_t ahead) const {
    return tokens_[std::min(next_ + ahead, tokens_.size() - 1)];
}

const Token& ExpressionParser::take() {
    const Token& token = peek();
    if (token.kind != T::EndOfInput) ++next_;
    return token;
}

bool ExpressionParser::atAnyOf(std::initializer_list<TokenKind> kinds) const {
    return std::ranges::find(kinds, peek().kind) != kinds.end();
}

bool ExpressionParser::accept(TokenKind kind) {
    if (!at(kind)) return false;
    take();
    return true;
}

void ExpressionParser::expect(TokenKind kind, std::string_view description) {
    if (!accept(kind)) failExpecting(description);
}

void ExpressionParser::fail(const std::string& message, Position position) const {
    throw SyntaxError(message, position);
}

void ExpressionParser::failExpecting(std::string_view description) const {
    if (at(T::UnclosedText)) fail("This text has no closing quote.", peek().position);
    fail("Expected " + std::string(description) + ", but found " + describe(peek()) + ".",
         peek().position);
}

Node ExpressionParser::open(NodeKind kind) {
    return make(kind, peek().position);
}

Node ExpressionParser::make(NodeKind kind, Position position) {
    Node node;
    node.kind = kind;
    node.id = tree_.nodeCount++;
    node.position = position;
    return node;
}

void ExpressionParser::add(Node& parent, Node child) const {
    if (child.height >= maxHeight) fail(tooDeep, child.position);
    parent.height = std::max<std::uint16_t>(parent.height, child.height + 1);
    parent.children.push_back(std::move(child));
}

Node ExpressionParser::expression() {
    return binary(1);
}

std::string ExpressionParser::takeName() {
    if (!at(T::Name)) failExpecting("a name");
    if (peek().text.size() > utMaxNameLength) {
        fail("A name has at most " + std::to_string(utMaxNameLength) + " characters.",
             peek().position);
    }
    return std::string(take().text);
}

Node ExpressionParser::name() {
    Node node = open(NodeKind::Name);
    node.text = takeName();
    return node;
}

Node ExpressionParser::names(TokenKind closer) {
    Node list = open(NodeKind::Names);
    while (!accept(closer)) {
        if (!list.children.empty()) accept(T::Comma);
        add(list, name());
    }
    std::unordered_set<std::string_view> seen;
    for (const Node& name : list.children) {
        if (!seen.insert(name.text).second) {
            fail("The name '" + name.text + "' stands twice in one list.", name.position);
        }
    }
    return list;
}

Node ExpressionParser::enclosed(Context context) {
    const Context outer = std::exchange(context_, context);
    Node node = expression();
    context_ = outer;
    return node;
}

/// In a list, `[a -b]` and `[a (b)]` have two elements, `[a - b]` and `[a(b)]` one.
bool ExpressionParser::startsNextElement() const {
    if (context_ != Context::List || !peek().spaceBefore) return false;
    if (atAnyOf({T::Plus, T::Minus})) return !peek(1).spaceBefore;
    return atAnyOf({T::LeftParen, T::LeftBrace});
}

Node ExpressionParser::operation(NodeKind kind) {
    Node node = open(kind);
    node.op = take().kind;
    return node;
}

Node ExpressionParser::chained(Node value, Node next) {
    if (value.kind != NodeKind::Chain) {
        Node chain = make(NodeKind::Chain, value.position);
        add(chain, std::move(value.children.front()));
        value.children.erase(value.children.begin());
        value.height = 1;
        for (const Node& child : value.children) {
            value.height = std::max<std::uint16_t>(value.height, child.height + 1);
        }
        add(chain, std::move(value));
        value = std::move(chain);
    }
    add(value, std::move(next));
    return value;
}

Node ExpressionParser::binary(int minPrecedence) {
    Node left = prefixed(false);
    int runPrecedence = 0;  // of the operations that `left` is the result of
    while (precedence(peek().kind) >= minPrecedence && !startsNextElement()) {
        if (at(T::Colon)) {
            left = range(std::move(left));
            runPrecedence = 0;
            continue;
        }
        Node node = operation(NodeKind::Binary);
        const int level = precedence(node.op);
        if (level == runPrecedence) {
            add(node, binary(level + 1));
            left = chained(std::move(left), std::move(node));
        } else {
            add(node, std::move(left));
            add(node, binary(level + 1));
            left = std::move(node);
        }
        runPrecedence = level;
    }
    return left;
}

Node ExpressionParser::range(Node first) {
    Node node = make(NodeKind::Range, first.position);
    add(node, std::move(first));
    while (node.children.size() < 3 && accept(T::Colon)) add(node, binary(rangePrecedence + 1));
    return node;
}

Node ExpressionParser::prefixed(bool isExponent) {
    const Nesting nesting(*this);
    if (!atAnyOf({T::Plus, T::Minus, T::Not})) return postfixed(isExponent);
    Node node = operation(NodeKind::Unary);
    add(node, prefixed(isExponent));
    return node;
}

/// Subscripts, powers and transposes, from the left. An exponent takes only subscripts.
Node ExpressionParser::postfixed(bool isExponent) {
    Node value = primary();
    if (value.kind == NodeKind::Lambda) return value;
    bool continuesRun = false;
    while (!startsNextElement()) {
        if (atAnyOf({T::LeftParen, T::LeftBrace, T::Dot})) {
            if (value.kind != NodeKind::Index) {
                Node index = make(NodeKind::Index, value.position);
                add(index, std::move(value));
                value = std::move(index);
            }
            add(value, level());
            continuesRun = false;
        } else if (!isExponent && atAnyOf({T::Transpose, T::Caret, T::DotCaret})) {
            Node node = operation(at(T::Transpose) ? NodeKind::Unary : NodeKind::Binary);
            if (continuesRun) {
                if (node.kind == NodeKind::Binary) add(node, prefixed(true));
                value = chained(std::move(value), std::move(node));
            } else {
                add(node, std::move(value));
                if (node.kind == NodeKind::Binary) add(node, prefixed(true));
                value = std::move(node);
            }
            continuesRun = true;
        } else {
            break;
        }
    }
    return value;
}

Node ExpressionParser::primary() {
    switch (peek().kind) {
        case T::Name: return name();
        case T::Number: return number();
        case T::At: return handle();
        case T::LeftBracket: return list(NodeKind::Matrix, T::RightBracket, "']'");
        case T::LeftBrace: return list(NodeKind::Cells, T::RightBrace, "'}'");
        case T::Text: {
            Node node = open(NodeKind::Text);
            node.text = unquote(take().text);
            return node;
        }
        case T::LastIndex: {
            if (openSubscripts_ == 0) break;
            Node node = open(NodeKind::LastIndex);
            take();
            return node;
        }
        case T::LeftParen: {
            Node node = open(NodeKind::Group);
            take();
            add(node, enclosed(Context::Plain));
            expect(T::RightParen, "')'");
            return node;
        }
        default: break;
    }
    failExpecting("a value");
}

Node ExpressionParser::number() {
    const bool imaginary = peek().text.ends_with('i') || peek().text.ends_with('j');
    Node node = open(imaginary ? NodeKind::Imaginary : NodeKind::Number);
    node.text = take().text;
    const char* digits = node.text.c_str();
    if (std::from_chars(digits, digits + node.text.size(), node.number).ec != std::errc{}) {
        node.number = std::strtod(digits, nullptr);  // out of range: infinity or zero
    }
    return node;
}

Node ExpressionParser::handle() {
    Node node = open(peek(1).kind == T::LeftParen ? NodeKind::Lambda : NodeKind::Handle);
    const std::size_t first = next_;
    take();
    if (node.kind == NodeKind::Handle) {
        node.text = takeName();
        while (accept(T::Dot)) node.text.append(".").append(takeName());
        return node;
    }
    take();
    add(node, names(T::RightParen));
    const int outerSubscripts = std::exchange(openSubscripts_, 0);
    add(node, expression());
    openSubscripts_ = outerSubscripts;
    for (std::size_t i = first; i < next_; ++i) {
        if (i > first && tokens_[i].spaceBefore) node.text += ' ';
        node.text += tokens_[i].kind == T::LineEnd ? ";" : tokens_[i].text;
    }
    return node;
}

Node ExpressionParser::list(NodeKind kind, TokenKind closer, std::string_view closerText) {
    const auto atRowEnd = [&] { return atAnyOf({closer, T::Semicolon, T::LineEnd}); };
    Node node = open(kind);
    take();
    while (!accept(closer)) {
        if (at(T::EndOfInput)) failExpecting(closerText);
        if (accept(T::Semicolon) || accept(T::LineEnd)) continue;
        Node row = open(NodeKind::Row);
        while (!atRowEnd()) {
            add(row, enclosed(Context::List));
            if (!accept(T::Comma) && !peek().spaceBefore && !atRowEnd()) failExpecting(closerText);
        }
        add(node, std::move(row));
    }
    return node;
}

Node ExpressionParser::level() {
    if (at(T::LeftParen)) return arguments(NodeKind::Parens, T::RightParen, "',' or ')'");
    if (at(T::LeftBrace)) return arguments(NodeKind::Braces, T::RightBrace, "',' or '}'");
    Node node = open(peek(1).kind == T::LeftParen ? NodeKind::DynamicField : NodeKind::Field);
    take();
    if (accept(T::LeftParen)) {
        add(node, enclosed(Context::Plain));
        expect(T::RightParen, "')'");
    } else {
        node.text = takeName();
    }
    return node;
}

Node ExpressionParser::arguments(NodeKind kind, TokenKind closer, std::string_view expected) {
    Node node = open(kind);
    take();
    ++openSubscripts_;
    while (!accept(closer)) {
        if (!node.children.empty()) expect(T::Comma, expected);
        if (at(T::Colon) && (peek(1).kind == T::Comma || peek(1).kind == closer)) {
            add(node, open(NodeKind::Colon));
            take();
        } else {
            add(node, enclosed(Context::Plain));
        }
    }
    --openSubscripts_;
    return node;
}

}  // namespace korvex::syntax
