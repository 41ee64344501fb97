/*
 * Turns tokens into a Tree by recursive descent, with expressions left to the ExpressionParser
 * base class. parse() builds a Parser for one source, and file() decides from the first token
 * whether it holds functions or a script. Both paths reach statements(), which picks a method by
 * the kind of the next token or two; blocks lead back to statements(), so nesting in the source
 * becomes recursion. The order in which children are added is a contract, since SymbolTable finds
 * them by index. The first fault ends the parse with an exception.
 */
#include "syntax/parser.h"

#include <unordered_map>
#include <utility>

#include "syntax/expression_parser.h"
#include "syntax/tokenizer.h"

namespace korvex::syntax {
namespace {

using T = TokenKind;

bool isSeparator(TokenKind kind) {
    return kind == T::Comma || kind == T::Semicolon || kind == T::LineEnd;
}

class Parser : ExpressionParser {
public:
    explicit Parser(std::string_view source) : ExpressionParser(source) {}

    // Callable only on an expiring Parser, because the finished tree is moved out of it.
    Tree file() && {
        Node root = open(NodeKind::File);
        skipSeparators();
        if (at(T::Function)) {
            // Must be settled before the first function is read, since function() depends on it to
            // know whether to expect an `end`.
            functionsHaveEnds_ = hasSpareEnd();
            for (; at(T::Function); skipSeparators()) add(root, function());
            expect(T::EndOfInput, "a function");
        } else {
            // This also stops at a stray `end`, `else` or `catch`, so coming back does not prove
            // that the input is used up; the checks below do that.
            statements(root);
            if (at(T::Function)) {
                fail("Functions are defined only in a file that begins with one.", peek().position);
            }
            expect(T::EndOfInput, "a statement");
        }
        tree_.root = std::move(root);
        return std::move(tree_);
    }

private:
    /// Either every function of a file is closed by `end`, or none is; only then can they nest.
    bool hasSpareEnd() const {
        // `function f`, `if x`, `end`, `end` gives 1 - 1 - 1 = -1, so one `end` is left for the
        // function. With a single `end` the sum is 0, and a function runs up to the next one. An
        // `end` used as an index is a LastIndex token and does not enter the sum.
        std::ptrdiff_t balance = 0;
        for (const Token& token : tokens_) balance += blocksOpenedBy(token.kind);
        return balance < 0;
    }

    bool atSeparator() const { return isSeparator(peek().kind); }

    // Function is in the list because a body without `end` is closed by the next function, and
    // EndOfInput because the loop in statements() must stop when the tokens run out.
    bool atBlockEnd() const {
        return atAnyOf({T::End, T::Else, T::ElseIf, T::Catch, T::Function, T::EndOfInput});
    }

    void skipSeparators() {
        while (atSeparator()) take();
    }

    // Children are the outputs, the inputs, the body and then any nested functions. Without a
    // parameter list a Names node is added all the same, so these indexes hold.
    Node function() {
        const Nesting nesting(*this);
        Node node = open(NodeKind::Function);
        take();
        add(node, outputs());
        node.text = newFunctionName();
        add(node, accept(T::LeftParen) ? names(T::RightParen) : open(NodeKind::Names));
        Node body = block();
        std::vector<Node> nested;
        if (functionsHaveEnds_) {
            // Statements after a nested function go on filling the same body, so the nested nodes
            // wait in a vector until the body is complete and has taken its place before them.
            for (; at(T::Function); statements(body)) nested.push_back(function());
            expect(T::End, "the 'end' of function '" + node.text + "'");
        }
        add(node, std::move(body));
        for (Node& inner : nested) add(node, std::move(inner));
        return node;
    }

    /// The name of a function, which no other in the file may have.
    std::string newFunctionName() {
        Node named = name();
        // try_emplace leaves an existing entry alone, so on a duplicate `first` leads to the line
        // of the earlier definition. One map serves the whole file, nested functions included.
        const auto [first, isNew] = functionLines_.try_emplace(named.text, named.position.line);
        if (!isNew) {
            fail("A function named '" + named.text + "' is defined already, in line " +
                     std::to_string(first->second) + ".",
                 named.position);
        }
        return std::move(named.text);
    }

    Node outputs() {
        if (accept(T::LeftBracket)) {
            Node list = names(T::RightBracket);
            expect(T::Assign, "'='");
            return list;
        }
        Node list = open(NodeKind::Names);
        // `function y = f(x)` has its `=` one token past `y`; in `function f(x)` a parenthesis
        // stands there, and `f` is left for newFunctionName().
        if (peek(1).kind == T::Assign) {
            add(list, name());
            take();
        }
        return list;
    }

    Node block() {
        Node node = open(NodeKind::Block);
        statements(node);
        return node;
    }

    void statements(Node& parent) {
        const Nesting nesting(*this);
        for (skipSeparators(); !atBlockEnd(); skipSeparators()) {
            Node node = statement();
            // The separator is only looked at here and consumed by skipSeparators() on the next
            // round, so `x = 1;` is silent and `x = 1,` is not.
            node.silent = at(T::Semicolon);
            // Running out of code here means that the last line ended in `...`.
            if (at(T::EndOfInput)) failExpecting("another line");
            if (!atSeparator() && !atBlockEnd()) failExpecting("the end of the statement");
            add(parent, std::move(node));
        }
    }

    Node statement() {
        switch (peek().kind) {
            case T::If: return conditional();
            case T::For: return forLoop();
            case T::While: return whileLoop();
            case T::Try: return tryBlock();
            case T::Break: return loopJump(NodeKind::Break);
            case T::Continue: return loopJump(NodeKind::Continue);
            case T::Return: return keyword(NodeKind::Return);
            case T::Global: return declaration(NodeKind::Global);
            case T::Persistent: return declaration(NodeKind::Persistent);
            case T::Shell: return shell();
            // The tokenizer has already decided what is a command: it yields Word tokens only
            // after a name that starts one.
            default: return peek(1).kind == T::Word ? command() : assignmentOrExpression();
        }
    }

    Node keyword(NodeKind kind) {
        Node node = open(kind);
        take();
        return node;
    }

    void expectEndOf(const Node& opener, std::string_view word) {
        if (accept(T::End)) return;
        failExpecting("the 'end' of the '" + std::string(word) + "' in line " +
                      std::to_string(opener.position.line));
    }

    Node conditional() {
        Node node = open(NodeKind::If);
        do {
            // Takes `if` in the first round and `elseif` in later ones. An `else` is added as a
            // bare Block, which tells it from the branches.
            Node branch = keyword(NodeKind::Branch);
            add(branch, expression());
            add(branch, block());
            add(node, std::move(branch));
        } while (at(T::ElseIf));
        if (accept(T::Else)) add(node, block());
        expectEndOf(node, "if");
        return node;
    }

    Node forLoop() {
        Node node = keyword(NodeKind::For);
        const bool parenthesised = accept(T::LeftParen);
        add(node, name());
        expect(T::Assign, "'='");
        add(node, expression());
        if (parenthesised) expect(T::RightParen, "')'");
        loopBody(node, "for");
        return node;
    }

    Node whileLoop() {
        Node node = keyword(NodeKind::While);
        add(node, expression());
        loopBody(node, "while");
        return node;
    }

    void loopBody(Node& loop, std::string_view word) {
        // A count and not a flag, so that leaving an inner loop keeps `break` allowed in the outer
        // one. It is 0 whenever a function begins, because a block stops at `function` and the
        // loop's missing `end` is then an error.
        ++openLoops_;
        add(loop, block());
        --openLoops_;
        expectEndOf(loop, word);
    }

    Node loopJump(NodeKind kind) {
        if (openLoops_ == 0) {
            fail("'" + std::string(peek().text) + "' is allowed only inside a loop.",
                 peek().position);
        }
        return keyword(kind);
    }

    Node tryBlock() {
        Node node = keyword(NodeKind::Try);
        add(node, block());
        if (!accept(T::Catch)) {
            // Keeps a handler Block at index 1 even without `catch`. The error's name, if there is
            // one, comes last, at index 2.
            add(node, open(NodeKind::Block));
        } else if (at(T::Name) && isSeparator(peek(1).kind)) {
            // `catch err` names the error; after `catch,` a statement follows.
            Node caught = name();
            add(node, block());
            add(node, std::move(caught));
        } else {
            add(node, block());
        }
        expectEndOf(node, "try");
        return node;
    }

    Node declaration(NodeKind kind) {
        Node node = keyword(kind);
        do {
            add(node, name());
        } while (at(T::Name));
        return node;
    }

    Node shell() {
        Node node = open(NodeKind::Shell);
        node.text = take().text.substr(1);
        return node;
    }

    Node command() {
        Node node = open(NodeKind::Command);
        add(node, name());
        while (at(T::Word)) {
            Node word = open(NodeKind::Text);
            word.text = unquote(take().text);
            add(node, std::move(word));
        }
        return node;
    }

    /// The left side is read as an expression, and checked once the `=` shows what it is.
    Node assignmentOrExpression() {
        Node node = open(NodeKind::Expression);
        Node left = expression();
        if (!accept(T::Assign)) {
            add(node, std::move(left));
            return node;
        }
        // `[a, b] = f(x)` was read as a matrix of one row, whose elements become the targets. With
        // two rows, as in `[a; b] = 1`, the matrix goes to addTarget() whole and is refused there.
        if (left.kind == NodeKind::Matrix && left.children.size() == 1) {
            node.kind = NodeKind::MultipleAssignment;
            for (Node& target : left.children[0].children) addTarget(node, std::move(target));
        } else {
            node.kind = NodeKind::Assignment;
            addTarget(node, std::move(left));
        }
        // The value goes in last, after however many targets there are; SymbolTable relies on that
        // to tell them apart.
        add(node, expression());
        return node;
    }

    void addTarget(Node& assignment, Node target) const {
        // For `a(2) = 1` the base is `a`. It refers into `target`, so the move has to come after
        // the check.
        const Node& base = target.kind == NodeKind::Index ? target[0] : target;
        if (base.kind != NodeKind::Name) {
            fail("Only a variable, or a part of one, can be assigned to.", target.position);
        }
        add(assignment, std::move(target));
    }

    bool functionsHaveEnds_ = false;
    std::unordered_map<std::string, int> functionLines_;  ///< By name.
    int openLoops_ = 0;
};

}  // namespace

Tree parse(std::string_view source) {
    return Parser(source).file();
}

}  // namespace korvex::syntax
