// containers.Map tries the entry after the one it found last before it searches, and keeps its
// tree's nodes in blocks and on shelves of its own. A Map that has been through many changes
// must answer as a fresh copy of it does.
#include "support/k_test.h"

namespace korvex::test {
namespace {

class MapWays : public KTest {
protected:
    MapWays() {
        writeFile("readall.k",
                  "function r = readall(m, ks)\nr = cell(size(ks));\n"
                  "for i = 1:numel(ks), r{i} = m(ks{i}); end\n");
        // The value of a key, or the identifier of the error that reading it raised.
        writeFile("attempt.k",
                  "function r = attempt(m, k)\ntry\n  r = m(k);\ncatch\n  e = lasterror();\n"
                  "  r = e.identifier;\nend\n");
    }

    /// Runs each code on `m`, a Map of that many entries that have been added, read, removed and
    /// added again, and on a fresh copy of it, from the same entries. `key` and `value` make the
    /// key and value of entry k.
    void expectLikeAFreshCopy(const std::string& key, const std::string& value, int count,
                              const std::vector<Code>& codes) {
        SCOPED_TRACE(key + " to " + value);
        const std::string n = std::to_string(count);
        run("key = " + key + "; value = " + value + ";");
        run("m = containers.Map(key(1), value(0)); remove(m, key(1));");
        run("for k = 1:" + n + ", m(key(k)) = value(k); end");
        run("for k = 1:3:" + n + ", m(key(k)); remove(m, key(k)); end");
        run("for k = 1:6:" + n + ", m(key(k)) = value(k + 1); end");
        run("ks = keys(m); readall(m, ks); f = vertcat(m);");
        // The values of all entries, as a walk through the tree finds them, against reads in
        // orders that go forwards, backwards and skip.
        run("vs = values(m); n = numel(ks);");
        expectCases({
            {"readall(m, ks)", "vs"},
            {"readall(m, ks([1:2:n 2:2:n]))", "vs([1:2:n 2:2:n])"},
            {"readall(m, ks([n 1:n-1 1]))", "vs([n 1:n-1 1])"},
            {"readall(m, ks([1 1 n:-1:1]))", "vs([1 1 n:-1:1])"},
        });
        expectBothWays({"m", "f"}, codes);
    }
};

// Reads in the order of the keys mostly take the remembered way; changes in between must not let
// it answer for an entry that has moved or gone.
TEST_F(MapWays, AChangedMapAnswersAsAFreshOne) {
    const std::vector<Code> codes = {
        "readall($$, ks)",
        "readall($$, ks(end:-1:1))",
        "$$(ks{2}); remove($$, ks{2}); attempt($$, ks{2})",
        "$$(ks{2}); remove($$, ks{3}); {attempt($$, ks{3}), attempt($$, ks{4})}",
        "$$(ks{5}); $$(ks{6}) = $$(ks{1}); readall($$, ks(5:7))",
        "r = {}; for i = 1:numel(ks) - 1, remove($$, ks{i}); r{i} = $$(ks{i + 1}); end; r",
        "remove($$, keys($$)); {attempt($$, ks{1}), $$.Count}",
        "$$(ks{1}) = $$(ks{2}); $$(ks{1}); $$(ks{3}); readall($$, ks(1:4))",
    };
    // Sizes around the first few blocks of nodes, and one that fills many.
    for (const int count : {3, 40, 300, 5000}) {
        expectLikeAFreshCopy("@(k) k", "@(k) k", count, codes);
        expectLikeAFreshCopy("@(k) int32(k)", "@(k) single(k)", count, codes);
        expectLikeAFreshCopy("@(k) sprintf('%06d', k)", "@(k) sprintf('v%d', k)", count, codes);
        expectLikeAFreshCopy("@(k) uint64(k)", "@(k) [k k]", count, codes);
    }
    // Keys added between the one read last and the one after it.
    for (const int count : {3, 300}) {
        expectLikeAFreshCopy("@(k) k", "@(k) k", count,
                             {
                                 "for k = 1:2:" + std::to_string(count) +
                                     ", $$(k + 0.5) = k; $$(k); $$(k + 0.5); end; readall($$, "
                                     "keys($$))",
                                 "$$(2); $$(2.5) = -1; {$$(2.5), $$(3)}",
                             });
    }
    expectCases({
        {"m = containers.Map({'a'}, {1}); v = m('a'); remove(m, 'a'); m('a')",
         raises("KORVEX:Containers:Map:NoKey")},
        {"m = containers.Map({'a', 'b'}, {1, 2}); v = m('a'); m('b') = 3; m('ab') = 4; m('b')",
         "3"},
    });
}

}  // namespace
}  // namespace korvex::test
