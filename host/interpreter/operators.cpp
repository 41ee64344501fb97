/*
 * Computes the unary and binary operators on arrays and decides what counts as true. `applyBinary`
 * answers two real scalars at once. For other operands it checks classes and sizes, then passes
 * them to the sparse or the full computation. The sparse one does its arithmetic through the full
 * one, on small columns where it can and on whole copies where it must. The full one picks double,
 * long double or complex numbers to compute in, and converts arithmetic results to the class of
 * the result.
 */
#include "interpreter/operators.h"

#include <algorithm>
#include <cmath>

#include "interpreter/numbers.h"
#include "interpreter/sparse.h"
#include "syntax/tokenizer.h"

namespace korvex::interpreter {
namespace {

using syntax::TokenKind;
using enum syntax::TokenKind;

[[noreturn]] void failOperator(const char* identifier, TokenKind op, const std::string& reason) {
    const std::string symbol(syntax::spellingOf(op));
    kaErrMsgIdAndTxt(identifier, "The operator %s %s.", symbol.c_str(), reason.c_str());
}

void checkOperand(TokenKind op, const kaArray* operand) {
    if (kaIsPlain(operand)) return;
    failOperator("KORVEX:badOperand", op, "does not apply to class " + kaGetClassName(operand));
}

/// NaN is neither true nor false, so logic on it fails as `logical(NaN)` does.
void checkTruthValues(TokenKind op, const kaArray* operand) {
    if (!kaHoldsNaN(operand)) return;
    failOperator("KORVEX:invalidConversion", op,
                 "cannot take NaN, which is neither true nor false");
}

template <std::floating_point T>
T power(T base, T exponent) {
    return std::pow(base, exponent);
}

/// Whole powers are multiplied out, so that `1i ^ 2` is exactly -1.
Complex power(Complex base, Complex exponent) {
    constexpr double largestWhole = 1024;
    const double n = exponent.real();
    const bool isWhole = exponent.imag() == 0 && n == std::trunc(n);
    // Where the answer is real, the real `pow` gives it without a stray imaginary part. Writing
    // `!(base.real() < 0)` also lets a NaN base through.
    if (base.imag() == 0 && exponent.imag() == 0 && (isWhole || !(base.real() < 0))) {
        return std::pow(base.real(), n);
    }
    // The square root is more exact than the general power, which for -1 would leave a tiny real
    // part beside 1i.
    if (exponent == 0.5) return std::sqrt(base);
    // An infinite exponent equals its own `trunc` and so counts as whole. The limit sends it to
    // `pow` before the conversion to unsigned below, which could not hold it.
    if (!isWhole || std::abs(n) > largestWhole) return std::pow(base, exponent);
    Complex result = 1;
    // Repeated squaring: for an exponent of 5, binary 101, the result takes in base and base^4 and
    // skips base^2. An exponent of 0 leaves 1, and a negative one inverts the result at the end.
    for (auto bits = static_cast<unsigned>(std::abs(n)); bits > 0; bits /= 2, base *= base) {
        if (bits % 2) result *= base;
    }
    return n < 0 ? 1.0 / result : result;
}

bool isArithmetic(TokenKind op) {
    // Relies on the arithmetic operators standing together in `TokenKind`, from Plus to DotCaret.
    // A new token placed between them would count as arithmetic.
    return op >= Plus && op <= DotCaret;
}

bool isPower(TokenKind op) {
    return op == Caret || op == DotCaret;
}

template <class T>
T arithmetic(TokenKind op, T a, T b) {
    switch (op) {
        case Plus: return a + b;
        case Minus: return a - b;
        case Star:
        case DotStar: return a * b;
        case Slash:
        case DotSlash: return a / b;
        // Takes both powers, since callers pass just operators for which `isArithmetic` holds.
        default: return power(a, b);
    }
}

/// A real factor or divisor scales each part alone, so that an infinite part makes no NaN.
Complex arithmetic(TokenKind op, Complex a, Complex b) {
    const bool isProduct = op == Star || op == DotStar;
    // Two real factors are multiplied as reals. Otherwise 2 * Inf would compute 0 * Inf for the
    // imaginary part and get NaN.
    if (isProduct && b.imag() == 0) return a.imag() == 0 ? a.real() * b.real() : a * b.real();
    if (isProduct && a.imag() == 0) return a.real() * b;
    if ((op == Slash || op == DotSlash) && b.imag() == 0) {
        return a.imag() == 0 ? a.real() / b.real() : a / b.real();
    }
    // The explicit template argument picks the general version above. Without it, this overload
    // would call itself without end.
    return arithmetic<Complex>(op, a, b);
}

/// Complex numbers are ordered by their real parts.
template <class T>
bool relation(TokenKind op, T a, T b) {
    switch (op) {
        case Equal: return a == b;
        case NotEqual: return a != b;
        case Less: return std::real(a) < std::real(b);
        case LessEqual: return std::real(a) <= std::real(b);
        case Greater: return std::real(a) > std::real(b);
        case GreaterEqual: return std::real(a) >= std::real(b);
        case And: return a != T() && b != T();
        // Stands for Or. NaN differs from zero and would count as true here, so `applyBinary`
        // rejects it before And and Or get this far.
        default: return a != T() || b != T();
    }
}

ClassId resultClass(TokenKind op, const kaArray* left, const kaArray* right) {
    return combinedClass(kaGetClassID(left), kaGetClassID(right),
                         "The operator " + std::string(syntax::spellingOf(op)));
}

/// Whether some negative base has a fractional exponent.
bool hasComplexPower(const kaArray* left, const kaArray* right, std::size_t count) {
    const Numbers<double> bases(left);
    const Numbers<double> exponents(right);
    for (std::size_t i = 0; i < count; ++i) {
        // An infinite or NaN exponent gives NaN in the subtraction, which is not above 0, so it
        // does not count as fractional. [-2 4] .^ [3 0.5] stays real, because the negative base
        // has a whole exponent.
        if (bases[i] < 0 && std::abs(exponents[i] - std::trunc(exponents[i])) > 0) return true;
    }
    return false;
}

ArrayPtr applyToFull(TokenKind op, const kaArray* left, const kaArray* right) {
    // A scalar repeats for each element of the other operand, so the shape comes from the one that
    // is not scalar.
    const Dimensions shape = kaGetDimensions(kaIsScalar(left) ? right : left);
    const auto apply = [&]<class T>(T) {
        const Numbers<T> a(left);
        const Numbers<T> b(right);
        if (isArithmetic(op)) {
            return tabulate(shape, resultClass(op, left, right),
                            [&](std::size_t i) { return arithmetic(op, a[i], b[i]); });
        }
        ArrayPtr result(kaCreateUninitNumericArray(shape, ClassId::Logical));
        std::size_t i = 0;
        for (bool& holds : kaWritableElements<bool>(result.get())) {
            holds = relation(op, a[i], b[i]);
            ++i;
        }
        return result;
    };
    // One such pair makes the whole array compute as complex. `tabulate` drops the imaginary part
    // again if it is all zero.
    if (isPower(op) && hasComplexPower(left, right, productOf(shape))) return apply(Complex());
    return visitNumberType(left, right, apply);
}

ArrayPtr fullCopy(const kaArray* array) {
    return ArrayPtr(kaCreateFullCopy(array));
}

/// Where zeros give zero, only the places at which an operand has an entry are computed.
ArrayPtr applyToSparse(TokenKind op, const kaArray* left, const kaArray* right) {
    const ArrayPtr zero(kaCreateDoubleScalar(0));
    const auto elsewhere = [&](const kaArray* a) { return fullCopy(kaIsScalar(a) ? a : zero); };
    // Applies the operator to what stands where neither operand has an entry: zero, or the scalar
    // itself. This shows both the class of the result and whether the empty places stay zero.
    const ArrayPtr background = applyToFull(op, elsewhere(left), elsewhere(right));
    const ClassId id = kaGetClassID(background);
    const bool isFull = (id != ClassId::Double && id != ClassId::Logical) ||
                        ((op == Plus || op == Minus) && kaIsSparse(left) != kaIsSparse(right));
    // `S * 2` goes on below, as 0 * 2 is 0. `S == 0` is true at the empty places and `S / 0` is
    // NaN there, so both are computed in full and then made sparse if the result allows it.
    if (isFull || !entriesOf(background).empty() || (kaIsScalar(left) && kaIsScalar(right))) {
        ArrayPtr result = applyToFull(op, fullCopy(left), fullCopy(right));
        const bool canBeSparse =
            kaGetNumberOfDimensions(result) == 2 && (kaIsDouble(result) || kaIsLogical(result));
        return isFull || !canBeSparse ? std::move(result) : ArrayPtr(kaCreateSparseCopy(result));
    }

    Positions positions;
    for (const kaArray* operand : {left, right}) {
        if (kaIsScalar(operand)) continue;
        for (const Entry& entry : entriesOf(operand)) positions.push_back(entry.position);
    }
    // `unique` drops just neighbours that are equal, so the sort must come first. Entries at 0 and
    // 5 on the left and 5 and 7 on the right give 0, 5, 7.
    std::ranges::sort(positions);
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    const auto atPositions = [&](const kaArray* a) {
        return kaIsScalar(a) ? fullCopy(a) : fullCopy(gather(a, positions, {positions.size(), 1}));
    };
    Entries entries = entriesOf(applyToFull(op, atPositions(left), atPositions(right)));
    // The results were numbered along the short column. With positions 0, 5, 7, the entry at 1
    // goes back to 5.
    for (Entry& entry : entries) entry.position = positions[entry.position];
    return createSparse(kaGetDimensions(kaIsScalar(left) ? right : left), id, std::move(entries));
}

/// Without linear algebra, `*`, `/` and `^` work only where their answer is the elementwise one.
const char* matrixOperandFault(TokenKind op, const kaArray* left, const kaArray* right) {
    switch (op) {
        case Star: return kaIsScalar(left) || kaIsScalar(right) ? nullptr : "a scalar on one side";
        case Slash: return kaIsScalar(right) ? nullptr : "a scalar divisor";
        case Caret: return kaIsScalar(left) && kaIsScalar(right) ? nullptr : "scalars";
        default: return nullptr;
    }
}

// Checks the matrix operators first, as their needs are stricter. Sizes must then match exactly
// unless one side is scalar: a row of 3 and a column of 3 do not combine.
void checkSizes(TokenKind op, const kaArray* left, const kaArray* right) {
    if (const char* needed = matrixOperandFault(op, left, right)) {
        failOperator(
            "KORVEX:sizeMismatch", op,
            std::string("needs ") + needed + "; with a dot before it, it works elementwise");
    }
    const bool hasScalar = kaIsScalar(left) || kaIsScalar(right);
    if (!hasScalar && !kaHaveSameDimensions(left, right)) {
        failOperator("KORVEX:sizeMismatch", op,
                     "cannot combine the sizes " + sizeText(kaGetDimensions(left)) + " and " +
                         sizeText(kaGetDimensions(right)));
    }
}

void negate(kaArray* array, ComplexPart part) {
    visitElementType(kaGetClassID(array), [&]<class T>(T) {
        for (T& element : kaWritableElements<T>(array, part)) {
            // Goes through long double because the negative of the lowest integer does not fit its
            // own type: -(-128) is 128, beyond int8. `convertElement` then brings it back into the
            // class.
            element = convertElement<T>(-static_cast<long double>(element));
        }
    });
}

}  // namespace

ArrayPtr applyUnary(TokenKind op, const kaArray* operand) {
    if (op == Transpose) {
        ArrayPtr result = transposed(operand);
        // This transpose also conjugates, so 1+2i becomes 1-2i.
        if (kaIsComplex(result)) negate(result.get(), ComplexPart::Imaginary);
        return result;
    }
    checkOperand(op, operand);
    if (op == Not) {
        checkTruthValues(op, operand);
        // Not is a comparison with zero: [0 3] gives true, false.
        return applyBinary(Equal, operand, ArrayPtr(kaCreateDoubleScalar(0)));
    }
    ArrayPtr result(kaMustBe(operand, arithmeticClass(kaGetClassID(operand), ClassId::Double)));
    if (op == Minus) {
        negate(result.get(), ComplexPart::Real);
        // Does nothing for a real array, which has no imaginary elements to visit.
        negate(result.get(), ComplexPart::Imaginary);
    }
    return result;
}

ArrayPtr applyBinary(TokenKind op, const kaArray* left, const kaArray* right) {
    if (op == And || op == Or) {
        checkTruthValues(op, left);
        checkTruthValues(op, right);
    }
    const auto a = realScalar(left);
    const auto b = a ? realScalar(right) : std::nullopt;
    // A negative base may need a complex answer, so it takes the long way, where `hasComplexPower`
    // decides.
    if (b && !(isPower(op) && *a < 0)) {
        return ArrayPtr(isArithmetic(op) ? kaCreateDoubleScalar(arithmetic(op, *a, *b))
                                         : kaCreateLogicalScalar(relation(op, *a, *b)));
    }
    checkOperand(op, left);
    checkOperand(op, right);
    checkSizes(op, left, right);
    if (kaIsSparse(left) || kaIsSparse(right)) return applyToSparse(op, left, right);
    return applyToFull(op, left, right);
}

bool isTrue(const kaArray* condition) {
    if (kaIsLogical(condition) && kaIsScalar(condition)) return kaGetScalar(condition) != 0;
    if (!kaIsPlain(condition)) {
        kaErrMsgIdAndTxt("KORVEX:badOperand", "A value of class %s cannot be a condition.",
                         kaGetClassName(condition).c_str());
    }
    if (kaHoldsNaN(condition)) {
        kaSimpleErrMsgIdAndTxt("KORVEX:invalidConversion",
                               "A condition cannot hold NaN, which is neither true nor false.");
    }
    // Entries are the elements that are not zero, so equal counts mean that none is zero: [1 2 0]
    // has 2 entries for 3 elements and is false. An empty array would also have equal counts,
    // hence the separate test.
    return !kaIsEmpty(condition) && entriesOf(condition).size() == kaGetNumberOfElements(condition);
}

bool isTrueScalar(const kaArray* operand) {
    // An empty operand fails here as well, though `isTrue` would call it false.
    if (!kaIsScalar(operand)) {
        kaErrMsgIdAndTxt("KORVEX:sizeMismatch", "The operators && and || take scalars, not %s.",
                         sizeText(kaGetDimensions(operand)).c_str());
    }
    return isTrue(operand);
}

}  // namespace korvex::interpreter
