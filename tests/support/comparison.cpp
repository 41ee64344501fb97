// The fixture's own comparison of values, which owes nothing to K's `isequal`.
#include <algorithm>
#include <iomanip>
#include <sstream>

#include "support/k_test.h"

namespace korvex::test {
namespace {

// Caps what a failure report lists for each array. The cap applies anew at every level, so a cell
// of cells can print up to 40 entries for each inner cell too.
constexpr std::size_t elementsShown = 40;

void describe(std::ostream& out, const kaArray* value);

void describeElements(std::ostream& out, const kaArray* value) {
    const std::size_t count = std::min(kaGetNumNonZeroEl(value), elementsShown);
    for (std::size_t i = 0; i < count; ++i) {
        out << (i == 0 ? "" : ", ");
        if (kaIsCell(value)) {
            describe(out, kaGetCell(value, i));
        } else if (kaIsStruct(value)) {
            // Fields follow each other without a comma, as in `.a=1x1 double (1).b=1x1 double
            // (2)`; commas separate only the elements.
            for (const std::string& name : kaGetFieldNames(value)) {
                describe(out << '.' << name << '=', kaGetField(value, i, name));
            }
        } else {
            visitElementType(kaGetClassID(value), [&]<class T>(T) {
                // Seventeen significant digits tell any two different doubles apart. The unary
                // plus promotes 8-bit integers to int, which would otherwise print as characters.
                out << std::setprecision(17) << +kaElements<T>(value)[i];
                if (!kaIsComplex(value)) return;
                // `showpos` supplies the sign that joins the two parts, giving `1+2i`. It stays
                // set on the stream, so it has to be undone before the next real part.
                out << std::showpos << +kaElements<T>(value, ComplexPart::Imaginary)[i] << 'i'
                    << std::noshowpos;
            });
        }
    }
}

// Null goes through `kaOrEmpty` first, so an unset cell element or field can be described as well.
// Objects show only their size and class.
void describe(std::ostream& out, const kaArray* valueOrNull) {
    const kaArray* value = kaOrEmpty(valueOrNull);
    const char* separator = "";
    for (const std::size_t size : kaGetDimensions(value)) {
        // `exchange` yields the old separator and stores "x" for later rounds, so sizes 2 and 3
        // print as `2x3`.
        out << std::exchange(separator, "x") << size;
    }
    out << (kaIsSparse(value) ? " sparse " : " ") << kaGetClassName(value) << " (";
    if (kaIsChar(value)) {
        out << testing::PrintToString(kaArrayToStdString(value).substr(0, 2000));
    } else if (kaIsFunctionHandle(value)) {
        out << kaFunctionHandleToString(value);
    } else if (!kaIsObject(value)) {
        describeElements(out, value);
    }
    out << ')';
}

// Both arrays must have the same class, because the element type found for `a` is also used to
// read `b`. Only a NaN differs from itself, which is how a pair of them is recognised.
bool sameNumbers(const kaArray* a, const kaArray* b, ComplexPart part) {
    return visitElementType(kaGetClassID(a), [&]<class T>(T) {
        return std::ranges::equal(kaElements<T>(a, part), kaElements<T>(b, part),
                                  [](T x, T y) { return x == y || (x != x && y != y); });
    });
}

bool same(const kaArray* first, const kaArray* second) {
    const kaArray* a = kaOrEmpty(first);
    const kaArray* b = kaOrEmpty(second);
    // The checks below rely on this one: they ask only `a` for its kind and then read `b` in the
    // same way.
    if (kaGetClassID(a) != kaGetClassID(b) || !kaHaveSameDimensions(a, b) ||
        kaIsComplex(a) != kaIsComplex(b) || kaIsSparse(a) != kaIsSparse(b)) {
        return false;
    }
    if (kaIsObject(a)) return &kaGetObject(a) == &kaGetObject(b);
    if (kaIsFunctionHandle(a)) return kaFunctionHandleToString(a) == kaFunctionHandleToString(b);
    if (kaIsCell(a)) return std::ranges::equal(kaGetCells(a), kaGetCells(b), same);
    if (kaIsStruct(a)) {
        // The lists are compared in order, so a field number means the same name in both structs
        // from here on.
        if (kaGetFieldNames(a) != kaGetFieldNames(b)) return false;
        for (std::size_t field = 0; field < kaGetNumberOfFields(a); ++field) {
            for (std::size_t i = 0; i < kaGetNumberOfElements(a); ++i) {
                if (!same(kaGetFieldByNumber(a, i, field), kaGetFieldByNumber(b, i, field))) {
                    return false;
                }
            }
        }
        return true;
    }
    // Stored values alone don't tell where they sit: sparse `[5 0]` and `[0 5]` both store a
    // single 5 and differ only in these indices.
    if (kaIsSparse(a) && !(std::ranges::equal(kaGetJc(a), kaGetJc(b)) &&
                           std::ranges::equal(kaGetIr(a), kaGetIr(b)))) {
        return false;
    }
    return sameNumbers(a, b, ComplexPart::Real) && sameNumbers(a, b, ComplexPart::Imaginary);
}

}  // namespace

testing::AssertionResult sameValue(const kaArray* actual, const kaArray* expected) {
    if (same(actual, expected)) return testing::AssertionSuccess();
    std::ostringstream report;
    describe(report << "\n    gave ", actual);
    describe(report << "\n     not ", expected);
    return testing::AssertionFailure() << report.str();
}

}  // namespace korvex::test
