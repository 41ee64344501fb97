// The operators of K on arrays, and what counts as true.
#pragma once

#include "korvex/ka.h"

#include "syntax/token.h"

namespace korvex::interpreter {

ArrayPtr applyUnary(syntax::TokenKind op, const kaArray* operand);

/// Any but `&&` and `||`, which decide whether their right side is evaluated.
ArrayPtr applyBinary(syntax::TokenKind op, const kaArray* left, const kaArray* right);

/// The test of `if` and `while`: there are elements, and none is zero.
bool isTrue(const kaArray* condition);

/// The same for `&&` and `||`, which take only scalars.
bool isTrueScalar(const kaArray* operand);

}  // namespace korvex::interpreter
