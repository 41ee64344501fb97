// containers.Map: how keys and values are checked, converted and ordered.
#include "korvex/oxs.h"

#include "support/k_test.h"

namespace korvex::test {
namespace {

using MapTypesTest = KTest;

constexpr char typeMismatch[] = "KORVEX:Containers:TypeMismatch";
constexpr char wasNaN[] = "KORVEX:intConvertNaN";
constexpr char saturated[] = "KORVEX:intConvertOverflow";
constexpr char rounded[] = "KORVEX:intConvertNonIntVal";

/// Code that gives what a value becomes in a Map of that value type.
std::string stored(const std::string& type, const std::string& value) {
    return "m = containers.Map(1, " + type + "(1)); m(1) = " + value + "; m(1)";
}

/// Code that gives what a key becomes in a Map of that key type.
std::string keyed(const std::string& type, const std::string& key) {
    return "m = containers.Map(" + type + "(77), 0); remove(m, " + type + "(77)); m(" + key +
           ") = 1; k = keys(m); k{1}";
}

TEST_F(MapTypesTest, EveryPairOfTypesKeepsItsEntries) {
    for (const std::string key :
         {"double", "single", "char", "int32", "uint32", "int64", "uint64"}) {
        for (const std::string value :
             {"double", "single", "char", "logical", "int8", "uint8", "int16", "uint16", "int32",
              "uint32", "int64", "uint64", "any"}) {
            SCOPED_TRACE(key + " to " + value);
            const std::string make = value == "any" ? "zeros" : value;
            run("k = {" + key + "(1), " + key + "(2), " + key + "(3)};");
            run("v = {" + make + "(0), " + make + "(100), " + make + "(2)};");
            expectCases({
                {"m = containers.Map(k([3 1]), v([1 1])); m(k{2}) = v{2}; m(k{3}) = v{3};"
                 "copy = vertcat(m); remove(m, k{1});"
                 "{copy.KeyType, copy.ValueType, keys(copy), values(copy), isKey(m, k)}",
                 "{'" + key + "', '" + value + "', k, v, [false true true]}"},
            });
            const ArrayPtr saved = omSaveObject(valueOf("copy"));
            EXPECT_TRUE(sameValue(omSaveObject(omRestoreObject("containers.Map", saved)), saved));
        }
    }
}

TEST_F(MapTypesTest, ConvertsValues) {
    expectCases({
        {stored("int8", "true"), "int8(1)"},
        {stored("int8", "-128"), "int8(-128)"},
        {stored("int8", "127.3"), warns(saturated, "int8(127)")},
        {stored("int16", "NaN"), warns(wasNaN, "int16(0)")},
        {stored("int16", "-0.4"), warns(rounded, "int16(0)")},
        {stored("uint16", "-0.4"), warns(saturated, "uint16(0)")},
        {stored("uint32", "4294967295"), "uint32(4294967295)"},
        {stored("int32", "-2.5"), warns(rounded, "int32(-3)")},
        {stored("int32", "0.49999999999999994"), warns(rounded, "int32(0)")},
        {stored("int32", "-Inf"), warns(saturated, "int32(-Inf)")},
        {stored("int64", "-2^63"), "int64(-Inf)"},
        {stored("int64", "2^63"), warns(saturated, "int64(Inf)")},
        {stored("int64", "2^52 - 0.5"), warns(rounded, "int64(2^52)")},
        {stored("int64", "uint64(Inf)"), "int64(Inf)"},
        {stored("uint64", "int64(Inf)"), "uint64(int64(Inf))"},
        {stored("uint64", "int64(-5)"), "uint64(0)"},
        {stored("uint64", "1e19"), "uint64(1e19)"},
        {stored("uint64", "2^64"), warns(saturated, "uint64(Inf)")},
        {stored("single", "1e40"), "single(Inf)"},
        {stored("double", "NaN"), "NaN"},
        {stored("double", "sparse(0)"), "0"},
        {stored("logical", "-1"), "true"},
        {stored("char", "['abc'; 'def']"), "'adbecf'"},
        {stored("char", "''"), "char(zeros(1, 0))"},
        {stored("char", "5"), raises(typeMismatch, "value")},
        {stored("double", "'a'"), raises(typeMismatch, "value")},
        {stored("double", "complex(1, 0)"), raises(typeMismatch, "value")},
        {stored("single", "complex(1, 0)"), raises(typeMismatch, "value")},
        {stored("single", "2^-149 / 3"), "single(0)"},
        {stored("int8", "[]"), raises(typeMismatch, "value")},
        {"m(2) = {1}", raises(typeMismatch, "value")},
        {"m('a') = {1}", raises(typeMismatch, "key")},
        {"{keys(m), values(m)}", "{{1}, {int8(1)}}"},
    });
}

TEST_F(MapTypesTest, ConvertsKeys) {
    expectCases({
        {keyed("single", "16777217"), "single(16777216)"},
        {keyed("single", "NaN"), raises(typeMismatch, "key")},
        {keyed("single", "complex(2, 0)"), raises(typeMismatch, "key")},
        {keyed("double", "NaN"), raises(typeMismatch, "key")},
        {keyed("double", "complex(2, 0)"), raises(typeMismatch, "key")},
        {keyed("double", "sparse(5)"), "5"},
        {keyed("double", "single(2.5)"), "2.5"},
        {keyed("double", "int8(-3)"), "-3"},
        {keyed("double", "true"), "1"},
        {keyed("double", "[1 2]"), raises(typeMismatch, "key")},
        {"isKey(m, {NaN, 'a', 2i, 1:2})", "false(1, 4)"},
        {keyed("int32", "NaN"), warns(wasNaN, "int32(0)")},
        {keyed("uint32", "-1"), warns(saturated, "uint32(0)")},
        {keyed("uint64", "int64(Inf)"), "uint64(int64(Inf))"},
        {"isKey(m, 2^63)", "false"},
        {keyed("char", "['a'; 'b']"), "'ab'"},
        {"m = containers.Map(0, 'first'); m(-0) = 'second'; k = keys(m); {1 / k{1}, values(m)}",
         "{Inf, {'second'}}"},
    });
}

TEST_F(MapTypesTest, WarnsOfEachConversionOfAKey) {
    run("m = containers.Map({int32(3), int32(4)}, {1, 2});");
    const std::string warnings = errorOutputOf("remove(m, 2.5);");
    EXPECT_NE(warnings.find("nearest int32"), warnings.rfind("nearest int32"));
    expectCases({
        {"keys(m)", "{int32(4)}"},
        {"warning('error', 'KORVEX:intConvertNonIntVal'); isKey(m, 3.5)", "false"},
        {"m(3.5) = 0", raises(rounded)},
        {"m(4)", "2"},
    });
}

TEST_F(MapTypesTest, OrdersKeys) {
    expectCases({
        {"keys(containers.Map({3, -Inf, 0.5}, {1, 2, 3}))", "{-Inf, 0.5, 3}"},
        {"keys(containers.Map({uint64(Inf), uint64(1)}, {1, 2}))", "{uint64(1), uint64(Inf)}"},
        // Text goes by its bytes, unsigned and low byte first.
        {"keys(containers.Map({char(200), 'b', 'ab', 'a', 'B', char(257), ''}, cell(1, 7)))",
         "{char(zeros(1, 0)), char(257), 'B', 'a', 'ab', 'b', char(200)}"},
    });
    // Enough entries for many nodes: keys go in at both ends and between others, and out again.
    run("m = containers.Map(0, 0); remove(m, 0);"
        "for i = 1:2:3000, m(i) = i; end, for i = 3000:-2:2, m(i) = i; end,"
        "for i = 1:3:3000, remove(m, i); end, k = keys(m); k = [k{:}];"
        "v = values(m); v = [v{:}]; joined = keys([m; containers.Map(0.5, 1)]);");
    expectCases({
        {"{m.Count, numel(joined), joined{1}, k(1:4), k(end)}",
         "{uint64(2000), 2001, 0.5, [2 3 5 6], 3000}"},
        {"{all(k(2:end) > k(1:end - 1)), isequal(k, v), isequal([joined{2:end}], k)}",
         "{true, true, true}"},
        // Lookups in the order of the keys, with changes and misses between them.
        {"t = 0; for i = k, t = t + m(i); end, t == sum(k)", "true"},
        {"x = m(2); m(2.5) = 7; y = m(3); remove(m, 5); {x, y, m(6), m(2.5), isKey(m, 5)}",
         "{2, 3, 6, 7, false}"},
        {"m(2); m(4)", raises("KORVEX:Containers:Map:NoKey")},
        {"m(2999); m(3000)", "3000"},
    });
}

TEST_F(MapTypesTest, KeepsEntriesWhenEmptiedAndFilledAgain) {
    // Storage of nodes is taken in growing blocks, reused once free and given back when the last
    // entry goes: trees of two sizes of node go through all of that twice.
    run("n = containers.Map(0, 0); remove(n, 0); t = containers.Map(); counts = [];"
        "for round = 1:2, for i = 1:30000, n(i) = -i; t(char([i, 40000 - i])) = {i}; end,"
        "for i = 30000:-2:1, remove(n, i); remove(t, char([i, 40000 - i])); end,"
        "for i = 2:2:30000, n(i) = i; end, v = values(n); w = values(t);"
        "counts(round, :) = [double([n.Count, t.Count]), sum([v{:}]), sum(cellfun(@(c) c{1}, w))];"
        "for i = 1:30000, remove(n, i); end, remove(t, keys(t)); end");
    expectCases({
        {"counts", "[30000 15000 15000 225000000; 30000 15000 15000 225000000]"},
        {"{n.Count, t.Count, keys(n), values(t)}",
         "{uint64(0), uint64(0), cell(1, 0), cell(1, 0)}"},
        {"n(3) = 3; t('a') = 1; {keys(n), values(t)}", "{{3}, {1}}"},
    });
}

}  // namespace
}  // namespace korvex::test
