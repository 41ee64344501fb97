// containers.Map: construction, indexing, methods and concatenation.
#include "support/k_test.h"

namespace korvex::test {
namespace {

using MapTest = KTest;

std::string mapId(const std::string& mnemonic) {
    return "KORVEX:Containers:Map:" + mnemonic;
}

// Keys and values share one identifier, so the label in the message is what tells the two apart.
Expectation mismatched(const std::string& label) {
    return raises("KORVEX:Containers:TypeMismatch", "Specified " + label + " type");
}

/// Code that builds a Map and gives its key type, value type and count.
std::string built(const std::string& arguments) {
    // The Map stays in m, which lets the next case in a list look into what was just built.
    return "m = containers.Map(" + arguments + "); {m.KeyType, m.ValueType, length(m)}";
}

// One numeric scalar, real and with no special option, gives 'double', while a vector or a complex
// number gives 'any'. Numeric and logical keys all become 'double'. For duplicate keys the last
// value stays: 'a', 'a', '' with 1, 2, 3 gives two entries, and m('a') is 2.
TEST_F(MapTest, InfersItsTypes) {
    // The keys 1, int8(2) and true make two entries, because true equals 1, and their values of
    // mixed classes make the type 'any'. UniformValues accepts 0 for false, and false forces 'any'
    // even for plain doubles. An unknown option name brings a warning and is then ignored.
    expectCases({
        {built(""), "{'char', 'any', 0}"},
        {built("'UniformValues', true"), "{'char', 'char', 0}"},
        {built("'uniformvalues', false"), "{'char', 'any', 0}"},
        {built("'Other', true"), warns(mapId("InvalidParameterName"), "{'char', 'any', 0}")},
        {built("'a', 1"), "{'char', 'double', 1}"},
        {built("'a', 1:3"), "{'char', 'any', 1}"},
        {built("'a', 2i"), "{'char', 'any', 1}"},
        {built("true, 'text'"), "{'double', 'char', 1}"},
        {built("uint16(7), true"), "{'double', 'logical', 1}"},
        {built("{'a', 'a', ''}, {1, 2, 3}"), "{'char', 'double', 2}"},
        {"m('a')", "2"},
        {built("{1, int8(2), true}, {int8(1), 2, 3}"), "{'double', 'any', 2}"},
        {built("{int64(1), 2}, {5, 6}"),
         warns("KORVEX:Containes:map:Convert64BitIntToDouble", "{'double', 'double', 2}")},
        {built("{'a', 'b'}, {1, 2}, 'UniformValues', false"), "{'char', 'any', 2}"},
        {built("{'a', 'b'}, {1, 2}, 'UniformValues', 0"), "{'char', 'any', 2}"},
        {built("{1, 2}, {struct(), struct()}, 'UniformValues', true"), "{'double', 'any', 2}"},
        {built("'a', [], 'UniformValues', false"), "{'char', 'any', 1}"},
        {built("'a', 1, 'Uniform', false"),
         warns(mapId("InvalidParameterName"), "{'char', 'double', 1}")},
        {built("{1, 2}, cell(1, 2)"), "{'double', 'any', 2}"},
        {"m(2)", "[]"},
    });
}

// Where a construction has several faults, the expected error also fixes which check comes first.
// With empty keys and an option that lacks its value, the empty key is reported. The keys 1:3 are
// reported as unsupported with the value 1, but when UniformValues is true, the value that is not
// a scalar is reported first.
TEST_F(MapTest, RefusesBadConstruction) {
    // An empty value without options is refused here, while the test above accepts it together
    // with UniformValues set to false. A cell with one key needs a cell of values, so {'a'} with 5
    // is a mismatch, and the plain key 'a' with {1, 2} fails on the type of the value.
    expectCases({
        {built("[], 1"), raises(mapId("EmptyKey"))},
        {built("{}, {}, 'UniformValues'"), raises(mapId("EmptyKey"))},
        {built("'a'"), raises(mapId("IncorrectNumberInputs"))},
        {built("{1}, {2}, 'UniformValues'"), raises(mapId("IncorrectNumberInputs"))},
        {built("{1}, {2}, 'UniformValues', true, 5"), raises(mapId("IncorrectNumberInputs"))},
        {built("'a', []"), raises(mapId("EmptyValues"))},
        {built("{1, 2}, {1, 'x'}, 'UniformValues', true"), raises(mapId("UniformMismatch"))},
        {built("{1, 2}, {1:2, 3:4}, 'UniformValues', true"), raises(mapId("UniformNonScalar"))},
        {built("1:3, {{1}}, 'UniformValues', true"), raises(mapId("UniformNonScalar"))},
        {built("1:3, 1"), raises(mapId("KeysUnsupportedType"))},
        {built("{'a', 1}, {1, 2}"), raises(mapId("KeysUnsupportedType"))},
        {built("cell(1), {1}"), raises(mapId("KeysUnsupportedType"))},
        {built("2i, 1"), raises(mapId("KeysUnsupportedType"))},
        {built("{'a', 'b'}, {1}"), raises(mapId("NumberKeysValuesMismatch"))},
        {built("{'a'}, {1, 2}"), raises(mapId("NumberKeysValuesMismatch"))},
        {built("{'a'}, 5"), raises(mapId("KeyValueMismatch"))},
        {built("['ab'; 'cd'], 1"), raises(mapId("NonScalar"), "create a containers.Map with")},
        {built("'a', {1, 2}"), mismatched("value")},
        {built("NaN, 1"), mismatched("key")},
        {built("1, 2, 3, true"), raises("KORVEX:class:noMatchingSignature")},
        {built("1, 2, 'UniformValues', NaN"), raises("KORVEX:class:noMatchingSignature")},
        {"[m, extra] = containers.Map()", raises("KORVEX:maxlhs")},
    });
}

// Assignment shares the Map, so a change through one name shows through the others, even through a
// cell within a struct. Entries set through same and boxed.maps{1} are both seen by m.
TEST_F(MapTest, IsAHandle) {
    run("m = containers.Map; same = m; boxed.maps = {m};");
    // The cases build on each other: two keys are added, one is removed, and the count seen
    // through same is then 1. remove returns the Map itself, not a copy.
    expectCases({
        {"same('a') = 1; m('a')", "1"},
        {"boxed.maps{1}('b') = 2; keys(m)", "{'a', 'b'}"},
        {"boxed.maps{1}('b')", "2"},
        {"remove(m, 'a')", "same"},
        {"same.Count", "uint64(1)"},
        {"{class(m), isa(m, 'containers.Map'), isequal(m, same)}",
         "{'containers.Map', true, true}"},
    });
}

TEST_F(MapTest, Indexes) {
    // The doubled braces make a single struct whose f is the cell {7, 8}. The Map ends up with the
    // four keys 's', 'v', 'm' and 'h', which the expected sizes below rely on.
    run("m = containers.Map({'s', 'v'}, {struct('f', {{7, 8}}), [10 20 30]});"
        "m('m') = containers.Map(1, 'inner'); m('h') = @size;");
    // An index after the key applies to the stored value: m('m')(1)(2) finds the inner Map, then
    // 'inner', then its second letter 'n'. Likewise end works within m('v'), but the Map itself
    // has no end. A value that was read out is independent, so v(1) = 0 leaves the entry alone.
    // Assigning [] stores an empty value and removes no key, hence the length stays 4.
    expectCases({
        {"m('s').f{2}", "8"},
        {"m('v')(end)", "30"},
        {"[m('s').f{:}]", "[7 8]"},
        {"m('m')(1)(2)", "'n'"},
        {"[r, c] = m('h')(zeros(2, 3)); [r, c]", "[2, 3]"},
        {"v = m('v'); v(1) = 0; m('v')", "[10 20 30]"},
        {"m('v') = m('v'); at(m, 'v')", "[10 20 30]"},
        {"{m.keys, m.keys()}", "{keys(m), keys(m)}"},
        {"m.isKey('v')", "true"},
        {"m.values({'v'})", "{[10 20 30]}"},
        {"[r, c] = m.size(); [r, c]", "[4, 1]"},
        {"m.('Count')(2)", "uint64(4)"},
        {"m('zz')", raises(mapId("NoKey"))},
        {"m(5)", mismatched("key")},
        {"m()", raises(mapId("IncorrectIndexing"))},
        {"m('a', 'b') = 1", raises(mapId("IncorrectIndexing"))},
        {"m(end)", raises(mapId("EndIndexingNotSupported"), "containers.Map")},
        {"m(end + 1) = 1", raises(mapId("EndIndexingNotSupported"))},
        {"m{'v'}", raises(mapId("Subsref:LimitedIndexing"), "containers.Map")},
        {"m.keys(){1}", raises(mapId("subsref:IncorrectArguments"))},
        {"m{'v'} = 1", raises(mapId("subsasgn:SmoothParenAssignmentOnly"))},
        {"m.Count = 3", raises(mapId("subsasgn:SmoothParenAssignmentOnly"))},
        {"m('s').f = 1", raises(mapId("subsasgn:WrongSize"))},
        {"m.serialization", raises("KORVEX:class:privateProperty")},
        {"m.count", raises("KORVEX:class:noSuchProperty")},
        {"[a, b] = m('v')", raises("KORVEX:maxlhs")},
        {"[a, b] = m.Count", raises("KORVEX:maxlhs")},
        {"m('v') = []; {m('v'), length(m)}", "{[], 4}"},
    });
}

// Calls subsref and subsasgn with structs that ordinary indexing would not produce. Both find
// their fields by name, so order and extra fields do not matter, whereas a misspelt field counts
// as missing.
TEST_F(MapTest, ChecksHandMadeIndexing) {
    // The pair of cells is stacked with a semicolon, so column is a 2-by-1 struct array, and the
    // shape is what makes it wrong.
    run("m = containers.Map('a', 1:3); column = struct('type', '()', 'subs', {{'a'}; {2}});");
    // In the chain with 2:3 and 2, the entry 1:3 becomes [2 3] and then 3. Plain text for subs is
    // enough to read but is refused for an assignment. The column is refused for its shape when
    // 'a' exists, yet with the absent 'b' the missing key is reported, so the lookup comes before
    // that check.
    expectCases({
        {"subsref(m, struct('type', '()', 'subs', 'a'))", "1:3"},
        {"subsref(m, struct('type', '()', 'subs', {{'a'}, {2:3}, {2}}))", "3"},
        {"subsref(m, struct('type', '.', 'subs', {'isKey', 'a'}))", "true"},
        // Fields in another order, or others among them, are found by name.
        {"subsref(m, struct('subs', {{'a'}}, 'type', '()'))", "1:3"},
        {"subsref(m, struct('x', 1, 'type', '()', 'subs', {{'a'}}))", "1:3"},
        {"subsref(m, struct('typ', '()', 'subs', {{'a'}}))",
         raises(mapId("Subsref:NotACharacter"))},
        {"subsref(m, struct('type', '()', 'subz', {{'a'}}))", raises(mapId("Subsref:NoSubsField"))},
        {"subsasgn(m, struct('subs', {{'n'}}, 'type', '()'), 4); m('n')", "4"},
        {"subsref(m, struct('type', '{}', 'subs', {{'a'}}))",
         raises(mapId("Subsref:LimitedIndexing"))},
        {"subsref(m, struct('type', '(]', 'subs', {{'a'}}))",
         raises(mapId("Subsref:LimitedIndexing"))},
        // A method chosen once for some classes of arguments is not taken for others.
        {"subsref(m, struct('type', '()', 'subs', {{'a'}})); subsref(m, 5)",
         raises("KORVEX:class:noMatchingSignature")},
        {"subsref(m, struct('type', '()', 'subs', {{'a'}}), 5)", raises("KORVEX:maxrhs")},
        {"subsref(m, struct('type', {}, 'subs', {}))", raises(mapId("Subsref:NotACharacter"))},
        {"subsref(m, struct('type', 1, 'subs', 'a'))", raises(mapId("Subsref:NotACharacter"))},
        {"subsref(m, struct('type', '()'))", raises(mapId("Subsref:NoSubsField"))},
        {"subsref(m, struct('type', '()', 'subs', {cell(1)}))", mismatched("key")},
        {"subsref(m, column)", raises(mapId("Subsref:IncorrectStructSize"))},
        {"column(1).subs = {'b'}; subsref(m, column)", raises(mapId("NoKey"))},
        {"subsasgn(m, struct('subs', {{'a'}}), 1)", raises(mapId("subsasgn:TypeField"))},
        {"subsasgn(m, struct('type', '()', 'subs', 'a'), 1)", raises(mapId("subsasgn:SubsField"))},
        // A Map that is only the value takes no part in the assignment.
        {"subsasgn(struct(), struct('type', '.', 'subs', 'f'), m)", "struct('f', m)"},
    });
}

TEST_F(MapTest, AnswersQueries) {
    // The keys are given out of order, so that the queries can show them sorted, with each value
    // still beside its key.
    run("m = containers.Map({'b', 'a', 'c'}, {2, 1, 3}); none = containers.Map();");
    // values returns a cell shaped like the keys asked for and fails if one is absent. isKey never
    // fails on an element: a number, an empty array or a nested cell simply gives false. remove
    // warns about an absent key and goes on, so 'b' after 'absent' is still removed and 'c'
    // remains. A dimension other than the first has size 1, even if it is 1.5 or NaN.
    expectCases({
        {"{keys(m), values(m)}", "{{'a', 'b', 'c'}, {1, 2, 3}}"},
        {"{keys(none), values(none), size(none)}", "{cell(1, 0), cell(1, 0), [0 1]}"},
        {"values(m, {'b'; 'a'})", "{2; 1}"},
        {"values(m, {})", "{}"},
        {"values(m, {'a', 'zz'})", raises(mapId("NoKey"))},
        {"values(m, 'a')", raises("KORVEX:class:noMatchingSignature")},
        {"keys(m, 1)", raises("KORVEX:maxrhs")},
        {"isKey(m)", raises("KORVEX:minrhs")},
        {"isKey(m, {'a', 'zz', []; 'b', 5, {'a'}})", "logical([1 0 0; 1 0 0])"},
        {"[r, c, p] = size(m); [r, c, p]", "[3 1 1]"},
        {"[size(m, 1), size(m, 2), size(m, 1.5), size(m, NaN), size(m, int8(1))]", "[3 1 1 1 3]"},
        {"[a, b] = size(m, 1)", raises("KORVEX:maxlhs")},
        {"{length(m), numel(m), isempty(m), isempty(none)}", "{3, 3, false, true}"},
        {"remove(m, {'a', 'absent', 'b'}); keys(m)", warns(mapId("NoKeyToRemove"), "{'c'}")},
        {"remove(m, 5); keys(m)", warns(mapId("NoKeyToRemove"), "{'c'}")},
    });
}

TEST_F(MapTest, Concatenates) {
    // The Maps overlap in key 2 and differ in the class of their values, so the order of the
    // operands shows in the result.
    run("a = containers.Map({1, 2}, {10, 20}); b = containers.Map({2, 3}, {int8(99), int8(30)});");
    // For a shared key the later Map wins, and the first one sets the value type: [a; b] gives 99
    // as a double, while joining b with a gives 20 as an int8. The result is a new Map, so c(1) =
    // 0 leaves a unchanged. The dimension is cut to a whole number, which lets 1.9 count as 1 and
    // has 3.5 reported as 3. Maps within cells are joined as cells, hence the size [1 2].
    expectCases({
        {"c = [a; b]; {keys(c), values(c)}", "{{1, 2, 3}, {10, 99, 30}}"},
        {"c(1) = 0; {values(a), length(b)}", "{{10, 20}, 2}"},
        {"values(cat(1.9, b, a))", "{int8(10), int8(20), int8(30)}"},
        {"[a; containers.Map('k', 1)]", mismatched("key")},
        {"[a; containers.Map(5, 'text')]", mismatched("value")},
        {"[a; 5]", raises(mapId("InvalidHandle"), "containers.Map")},
        {"[a; inputParser]", raises(mapId("InvalidHandle"))},
        {"[a, b]", raises(mapId("HorzcatNotSupported"))},
        {"cat(2, a, b)", raises(mapId("HorzcatNotSupported"))},
        {"cat(3.5, a, b)", raises(mapId("NDCatNotSupported"), "dimension 3 is")},
        {"cat(NaN, a)", raises(mapId("NDCatNotSupported"), "dimension NaN is")},
        {"cat(1e10, a)", raises(mapId("NDCatNotSupported"), "dimension 10000000000 is")},
        {"size([{a}, {b}])", "[1 2]"},
    });
}

// Guards against work that goes one call deeper for each level, which a cycle would never end and
// a long chain could use to exhaust the stack. Showing a Map that holds itself must therefore
// print its summary without following the value.
TEST_F(MapTest, SurvivesHoldingItselfAndLongChains) {
    // The 20000 levels all index 'self', so they lead back to m. Removing that key ends the Map's
    // hold on itself before m is reused. The loop then wraps m 100000 times, and setting m to 0
    // drops the outermost Map, so the whole chain has to be released.
    expectCases({
        {"m = containers.Map(); m('self') = m", printsPart("containers.Map (KORVEX Map Container)\n"
                                                           "       Count: 1\n"
                                                           "     KeyType: 'char'\n"
                                                           "   ValueType: 'any'\n")},
        {"m('self')('self').Count", "uint64(1)"},
        {"levels = struct('type', '()', 'subs', cellfun(@(x) {'self'}, cell(1, 20000), "
         "'UniformOutput', false)); subsref(m, levels)",
         "m"},
        {"remove(m, 'self'); for i = 1:100000, m = containers.Map(1, m); end, m",
         printsPart("KeyType: 'double'")},
        {"m = 0; m", "0"},
    });
}

}  // namespace
}  // namespace korvex::test
