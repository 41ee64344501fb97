#include "support/harness.h"
#include "support/k_test.h"

namespace korvex::test {
namespace {

using Values = KTest;

TEST_F(Values, Conversions) {
    expectCases({
        {"double(int8([0.5 -0.5 0.49999999999999994 200 -Inf NaN]))", "[1 -1 0 127 -128 0]"},
        {"double([uint8(-1) uint8(255.5)])", "[0 255]"},
        {"x = 1e30; {double(int16(x)), double(uint16(x)), double(int32(x)), double(uint32(x)), "
         "double(int64(x)), double(uint64(x))}",
         "{2^15 - 1, 2^16 - 1, 2^31 - 1, 2^32 - 1, 2^63, 2^64}"},
        {"double(single(1e300 + 2i))", "complex(Inf, 2)"},
        {"logical([0 2 -1])", "[false true true]"},
        {"issparse(logical(sparse([0 2])))", "true"},
        {"int8(sparse([0 2]))", "int8([0 2])"},
        {"tochar([72 105])", "'Hi'"},
        {"string(65)", warns("KORVEX:string:Obsolete", "'A'")},
        {"logical(NaN)", raises("KORVEX:invalidConversion")},
        {"double({1})", raises("KORVEX:invalidConversion")},
        {"double(1, 2)", raises("KORVEX:maxrhs")},
        {"[a, b] = double()", raises("KORVEX:maxlhs")},
        {"isreal(complex(1))", "false"},
        {"z = complex(int8([1 2]), 3); {real(z), imag(z)}", "{int8([1 2]), int8([3 3])}"},
        {"complex([1 2], [1 2 3])", raises("KORVEX:complex:invalidInput")},
        {"cast(2.5, 'INT8')", "int8(3)"},
        {"cast({'a', 'bc'}, 'char')", "['a '; 'bc']"},
        {"cast({1}, 'logical')", raises("KORVEX:invalidConversion")},
        {"cast(1, 'cell')", raises("KORVEX:cast:UnsupportedClass")},
        {"cast(1, 2)", raises("KORVEX:cast:mustBeString")},
    });
}

TEST_F(Values, Predicates) {
    expectCases({
        {"v = {1, 'a', true, 1i, {}, struct(), @size, sparse(1)}; double([cellfun(@ischar, v); "
         "cellfun(@islogical, v); cellfun(@iscell, v); cellfun(@isstruct, v); "
         "cellfun(@issparse, v); cellfun(@isreal, v)])",
         "[0 1 0 0 0 0 0 0; 0 0 1 0 0 0 0 0; 0 0 0 0 1 0 0 0; 0 0 0 0 0 1 0 0; 0 0 0 0 0 0 0 1; "
         "1 1 1 0 0 0 0 1]"},
        {"global g; g = 1; h = g; [isglobal(g) isglobal(h)]",
         warns("KORVEX:isglobal:obsolete", "[true false]")},
        {"s.a = 1; names = {'a', 'b'; 97, 'a'}; names{3, 1} = 'a'; isfield(s, names)",
         "[true false; false true; true false]"},
        {"[isfield(s, 'a') isfield(s, {}) isfield(1, {'a', 'b'})]", "[true false false]"},
    });
}

TEST_F(Values, FunctionHandles) {
    expectCases({
        {"f = str2func('upper'); {f('a'), char(f)}", "{'A', 'upper'}"},
        {"info = functions(f); info.function", "'upper'"},
        {"char(str2func('no name'))", warns("KORVEX:str2func:invalidFunctionName", "'no name'")},
    });
    const ArrayPtr pair = valueOf("f");
    kaSetDimensions(pair.get(), {1, 2});
    EXPECT_THROW(Builtin("char")({pair}), Vantrel::System::IUserException);
    EXPECT_EQ(Builtin("str2func")({numberArray(1)}).get(), nullptr);
}

TEST_F(Values, CharacterSets) {
    expectCases({
        {"unicode2native('é€')", "uint8([195 169 226 130 172])"},
        {"unicode2native(['é'; '€'], 'windows-1252')", "uint8([233; 128])"},
        {"native2unicode([233; 128], 'windows-1252')", "['é'; '€']"},
        {"double(native2unicode([97 255]))", "[97 65533]"},
        {"native2unicode([255 254], 'UTF-16')", "tochar(zeros(1, 0))"},
        {"t = tochar(12354 + zeros(1, 9000)); isequal(native2unicode(unicode2native(t, "
         "'ISO-2022-JP'), 'ISO-2022-JP'), t)",
         "true"},
        {"native2unicode('é', 'Shift_JIS')", "'é'"},
        {"{native2unicode(zeros(1, 0)), unicode2native('')}", "{tochar(zeros(1, 0)), uint8([])}"},
        {"native2unicode(ones(2))", raises("KORVEX:native2unicode:NonVectorInput")},
        {"native2unicode(ones(1, 2, 2))", raises("KORVEX:native2unicode:TooManyDimensions")},
        {"native2unicode({1})", raises("KORVEX:native2unicode:InvalidType")},
        {"unicode2native(1)", raises("KORVEX:stringExpected")},
        {"unicode2native(1, 'utf-9')",
         raises("KORVEX:unicodeconversion:InvalidCharset", "'utf-9'")},
    });
}

}  // namespace
}  // namespace korvex::test
