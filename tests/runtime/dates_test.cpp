#include "support/k_test.h"

namespace korvex::test {
namespace {

using Dates = KTest;

TEST_F(Dates, NumbersFromParts) {
    expectCases({
        {"datenumka([2000 1 1; 2000 3 1; 1900 3 1; 1 1 1])", "[730486; 730546; 694021; 367]"},
        {"datenumka([2000 1 1 12 0 0])", "730486.5"},
        {"datenumka(2000, [13 0; -5 1], 1)", "[730852 730486; 730486 730486]"},
        {"datenumka(2000, 1, 0, 25, -60, 0)", "730486"},
        {"datenumka(sparse([2000 0 0]))", "730485"},
        {"datenumka(2000, [], 'x')", "[]"},
        {"datenumka([NaN 2000], [1 NaN], 1)", "[NaN NaN]"},
        {"datenumka(Inf, 1, 1)", raises("KORVEX:outOfRange")},
        {"datenumka(2000, 2^31, 1)", raises("KORVEX:outOfRange")},
        {"datenumka(ones(2, 4))", raises("KORVEX:datenumka:InvalidInputSize")},
        {"datenumka(1, int8(1), 1)", raises("KORVEX:datenumka:NonDoubleInput")},
        {"datenumka(1, 2)", raises("KORVEX:datenumka:InvalidNumberOfInputs")},
        {"[a, b] = datenumka(1)", raises("KORVEX:datenumka:TooManyOutputs")},
    });
}

TEST_F(Dates, PartsFromNumbers) {
    expectCases({
        {"datevecka([730486.5 0.25 NaN])", "[2000 1 1 12 0 0; 0 0 0 6 0 0; NaN * ones(1, 6)]"},
        {"[y, m, d] = datevecka([730545.9 730851]); {y, m, d}", "{[2000 2000], [2 12], [29 31]}"},
        {"t = 730487 - 0.4 / 86400; datevecka(t, 1)", "[2000 1 2 0 0 0]"},
        {"v = datevecka(1 + 0.2504 / 86400, true); v(6)", "0.25"},
        {"isequal(datevecka(t, []), datevecka(t))", "true"},
        {"days = [-800:-1, 1:800, 693000:732000]'; isequal(datenumka(datevecka(days)), days)",
         "true"},
        {"datevecka(Inf)", raises("KORVEX:datevecka:InvalidInput")},
        {"datevecka('a')", raises("KORVEX:datevecka:NonDoubleInput")},
        {"[a, b] = datevecka(1)", raises("KORVEX:datevecka:IncorrectNumberofOutputs")},
        {"datevecka()", raises("KORVEX:datevecka:TooFewInputs")},
        {"datevecka(1, 2, 3)", raises("KORVEX:datevecka:TooManyInputs")},
    });
}

}  // namespace
}  // namespace korvex::test
