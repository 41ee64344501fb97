// The tokenizer as the builtins see it.

#include "korvex/analysis.h"

#include "syntax/tokenizer.h"

using namespace korvex::syntax;

namespace {

constexpr int firstSignificantKind = 11;
static_assert(firstSignificantKind + static_cast<int>(TokenKind::EndOfInput) < KTOK::lineEnd);

std::uint8_t numberOf(TokenKind kind) {
    switch (kind) {
        case TokenKind::LineEnd: return KTOK::lineEnd;
        case TokenKind::Comment: return KTOK::comment;
        case TokenKind::Continuation: return KTOK::continuation;
        default: return firstSignificantKind + static_cast<int>(kind);
    }
}

}  // namespace

struct KTOK::State {
    Tokenizer tokenizer;
    std::vector<Token> tokens;
};

KTOK::KTOK() : state_(std::make_unique<State>()) {}

KTOK::~KTOK() = default;

KTOK::Line KTOK::lex_line(std::string_view text) {
    state_->tokens.clear();
    state_->tokenizer.readLine(text, state_->tokens);
    Line line;
    line.kinds.reserve(state_->tokens.size());
    for (const Token& token : state_->tokens) {
        line.kinds.push_back(numberOf(token.kind));
        line.faulty |= token.kind == TokenKind::UnclosedText || token.kind == TokenKind::Invalid;
    }
    return line;
}

bool KTOK::is_contin() const {
    return state_->tokenizer.continuesStatement();
}
