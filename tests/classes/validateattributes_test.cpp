#include "support/k_test.h"

namespace korvex::test {
namespace {

using ValidateattributesTest = KTest;

Expectation misused(const std::string& mnemonic, std::string messagePart = {}) {
    return raises("KORVEX:validateattributes:" + mnemonic, std::move(messagePart));
}

TEST_F(ValidateattributesTest, KnowsEveryAttribute) {
    const struct {
        std::string name;
        std::string suffix;
        std::string phrase;
        std::vector<std::string> passing;
        std::vector<std::string> failing;
    } attributes[] = {
        {"real", "Real", "real", {"1", "{2i}"}, {"complex(1, 0)"}},
        {"vector", "Vector", "a vector", {"1", "[1; 2]"}, {"[]", "ones(2)", "ones(1, 1, 2)"}},
        {"row", "Row", "a row vector", {"zeros(1, 0)"}, {"[1; 2]", "ones(1, 2, 2)"}},
        {"column", "Column", "a column vector", {"[1; 2]"}, {"1:2", "ones(2, 1, 2)"}},
        {"scalar", "Scalar", "a scalar", {"{[]}"}, {"[]", "'ab'"}},
        {"2d", "2D", "two-dimensional", {"[]"}, {"ones(1, 1, 2)"}},
        {"nonsparse", "Nonsparse", "nonsparse", {"0"}, {"sparse(1)"}},
        {"nonempty", "Nonempty", "nonempty", {"0"}, {"{}"}},
        {"integer",
         "Integer",
         "integer-valued",
         {"[-3 1e300]", "[]", "true", "int8(1)", "sparse([0 2])"},
         {"[1 1.5]", "single(0.5)", "NaN", "Inf", "'a'", "''", "1i"}},
        {"nonnegative",
         "Nonnegative",
         "nonnegative",
         {"[0 NaN]", "false", "uint8(0)"},
         {"[1 -1]", "int64(-1)", "1i", "{1}"}},
        {"positive",
         "Positive",
         "positive",
         {"[1 NaN]", "[]", "sparse([1 2])"},
         {"0", "false", "uint8(0)", "sparse([1 0])", "'a'"}},
        {"nonnan", "NonNaN", "non-NaN", {"Inf", "2i"}, {"single(NaN)", "complex(1, NaN)", "'a'"}},
        {"finite", "Finite", "finite", {"2i", "int8(Inf)"}, {"NaN", "complex(1, Inf)", "@size"}},
        {"nonzero",
         "NonZero",
         "nonzero",
         {"[0 1]", "NaN", "sparse([1 2])"},
         {"[0 0]", "[]", "sparse([0 1])", "1i", "'a'"}},
        {"even",
         "Even",
         "even",
         {"[-4 0 1e20]", "false", "int8(-128)", "sparse([0 2])"},
         {"2.5", "[2 3]", "true", "Inf", "uint64(Inf)", "5e-324"}},
        {"odd",
         "Odd",
         "odd",
         {"[-3 2^53-1]", "true", "int64(Inf)", "single(16777215)"},
         {"0", "1e20", "2^53", "single(2e7)", "1 + 2^-52", "NaN", "sparse([0 1])"}},
    };
    for (const auto& attribute : attributes) {
        const auto call = [&](const std::string& value) {
            return "x = " + value + "; validateattributes(x, {class(x)}, {'" + attribute.name +
                   "'})";
        };
        const Expectation refusal = raises("KORVEX:expected" + attribute.suffix,
                                           "Expected input to be " + attribute.phrase + ".");
        for (const auto& value : attribute.passing) expectCases({{call(value), prints("")}});
        for (const auto& value : attribute.failing) expectCases({{call(value), refusal}});
    }
}

TEST_F(ValidateattributesTest, ChecksTheClassFirstAndThenInOrder) {
    expectCases({
        {"validateattributes(int8(1), {'char', 'numeric'}, {})", prints("")},
        {"validateattributes(containers.Map, {'containers.Map'}, {})", prints("")},
        {"validateattributes('a', {'numeric', 'cell'}, {'positive'})",
         raises("KORVEX:invalidType",
                "Expected input to be one of these types:\n\n  double, single, uint8, uint16, "
                "uint32, uint64, int8, int16, int32, int64, cell\n\nInstead its type was char.")},
        {"validateattributes(1, {}, {})", raises("KORVEX:invalidType")},
        {"validateattributes(1, cell(1, 2), {})", raises("KORVEX:invalidType")},
        {"validateattributes(-1.5, {'double'}, {'real', 'positive', 'integer'})",
         raises("KORVEX:expectedPositive")},
        {"validateattributes(1:2, {'double'}, {'Scalar'}); 1",
         warns("KORVEX:validateattributes:attributeNotFound")},
        {"validateattributes(1:2, {'double'}, [cell(1), {5, 'scalar'}])",
         raises("KORVEX:expectedScalar")},
    });
}

TEST_F(ValidateattributesTest, NamesTheArgument) {
    run("odd = {0, {'double'}, {'odd'}}; text = {0, {'char'}, {}};");
    expectCases({
        {"validateattributes(odd{:}, 'fn')", raises("KORVEX:fn:expectedOdd", "Expected input to")},
        {"validateattributes(odd{:}, 3)",
         raises("KORVEX:expectedOdd", "input number 3 to be odd.")},
        {"validateattributes(odd{:}, '', '%d', [])",
         raises("KORVEX:expectedOdd", "Expected %d to")},
        {"validateattributes(odd{:}, 'fn', 'x', int8(2))",
         raises("KORVEX:fn:expectedOdd", "Expected input number 2, x, to be odd.")},
        {"validateattributes(text{:}, 'fn', 'x')",
         raises("KORVEX:fn:invalidType", "Expected x to")},
        {"validateattributes(text{:}, 'fn', '', 2)",
         raises("KORVEX:fn:invalidType", "number 2 to")},
        {"validateattributes(text{:}, '', 'x', 2)",
         raises("KORVEX:invalidType", "2, x, to be one")},
    });
}

TEST_F(ValidateattributesTest, ChecksItsOwnArguments) {
    run("ok = {1, {'double'}, {}};");
    expectCases({
        {"x = validateattributes(1)", raises("KORVEX:maxlhs")},
        {"validateattributes(1, {})", raises("KORVEX:minrhs")},
        {"validateattributes(ok{:}, '', '', 1, 1)", raises("KORVEX:maxrhs")},
        {"validateattributes(1, 'double', 'real')", misused("badClassList")},
        {"validateattributes(1, {}, 'real')", misused("badAttributeList")},
        {"validateattributes(ok{:}, int8(3))", misused("badFunctionName", "Fourth argument")},
        {"validateattributes(ok{:}, 3, 'x')", misused("badFunctionName", "Function name")},
        {"validateattributes(ok{:}, 'fn', 3)", misused("badVariableName")},
        {"validateattributes(ok{:}, 'fn', 'x', 1:2)", misused("badArgPosition", "numeric scalar")},
    });
    for (const std::string position : {"0", "-1", "2.5", "NaN", "Inf", "2147483648"}) {
        expectCases({{"validateattributes(ok{:}, " + position + ")",
                      misused("badArgPosition", "positive integer")}});
    }
}

}  // namespace
}  // namespace korvex::test
