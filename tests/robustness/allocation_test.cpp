// Fails the first allocation of a call, then the second, and so on. Each run must give the right
// result or the out-of-memory error, and leak nothing.
#include "support/harness.h"
#include "support/k_test.h"

namespace korvex::test {
namespace {

constexpr const char* typicalCalls[] = {
    // Values and the language
    "a = 1:20; a(30) = 1i; s.x(2).y = {a, 'text'}; t = s; t.x(2).y{1}(3) = 0; {s, t, [a; a]'}",
    "{int8(sparse([0 1.5])), complex(1:9, 2), cast({'a', 'bc'}, 'char'), datevecka(730486.5)}",
    "{native2unicode(unicode2native('größer als zwanzig Zeichen', 'UTF-16'), 'UTF-16'), version}",
    "f = str2func('upper'); disp({1, 'a'}); {functions(f), isfield(struct('a', 1), {'a'})}",
    // Iteration
    "[a, b] = cellfun(@size, {1, 'abc'}, 'UniformOutput', false); {a, b}",
    "{arrayfun(@(s) s, struct('a', {1, 2})), structfun(@(v) v * 1i, struct('a', 0, 'b', 1))}",
    // Errors and warnings
    "warning('a:b', '%d', 1); [m, id] = lastwarn; {m, id, warning('query', 'all')}",
    "lasterror(struct('message', 'm', 'identifier', 'a:b')); lasterror",
    // Files
    "f = fopen('b.bin', 'w+'); fwrite(f, 1:100, 'int16', 0, 'big-endian'); fseek(f, 0, 'bof'); "
    "fread(f, [3 Inf], 'ubit5')",
    "f = fopen('t.txt', 'w+', 'n', 'ISO-8859-1'); fprintf(f, 'é%d\\n', 1:3); fseek(f, 0, -1); "
    "{fgets(f), fscanf(f, 'é%d\\n')}",
    "{sprintf('%s %5.2f', 'text', 1:30), sprintfc('%d', 1:3), sscanf('1 2 abc', '%d %d %s')}",
    "textscan('1,a,2i,xy', '%d%q%f%c%c', 'delimiter', ',', 'CollectOutput', 1)",
    "textscan(fopen('numbers.txt'), '')",
    // Text and patterns
    "{char('a', 'bc'), upper({'a'}), strtrim({' a '}), strrep({'abc'}, 'b', 'xx'), strfind('aa', "
    "'a')}",
    "[t, n, s] = regexp({'ab ab'}, '(?<x>a)(b)', 'tokens', 'names', 'split'); {t, n, s}",
    "regexprep({'one two'}, '(\\w+) (\\w+)', '$2 $1')",
    // The two classes
    "m = containers.Map({'a', 'b'}, {1, {2}}, 'UniformValues', false); m('c') = 1:9; "
    "n = [m; m]; remove(n, 'a'); {n.keys(), values(m)}",
    "p = inputParser; p.addRequired('a'); p.addParamValue('b', 1); p.KeepUnmatched = true; "
    "q = p.createCopy(); q.parse(1, 'b', 2, 'c', 3); {q.Results, q.Unmatched, q.UsingDefaults}",
    "validateattributes([2 4], {'numeric'}, {'even', 'row'}); 1",
    // The workspace
    "v = {sparse(1i), struct('a', 'b'), @(x) x}; w = containers.Map(1, 2); save out v w; "
    "s = load('out'); {s.v, values(s.w), who('-file', 'out')}",
    "x = load('numbers.txt'); save out.txt x -ascii; w = whos('x'); {load('out.txt'), w.size}",
    // The shell, clocks, the file system and help
    "[status, text] = system('echo hello'); t = tic; {status, text, size(clock), toc(t) >= 0}",
    "[ok, m] = mkdir('d'); copyfile('numbers.txt', 'd'); list = dir('d'); [ok, a] = "
    "fileattrib('d'); "
    "delete('d/numbers.txt'); rmdir('d'); {list.name, a.directory}",
    "{help('code'), which('code', '-all'), exist('code'), xktok({'x = 1;'}), klintplx('code.k')}",
};

class FailingAllocation : public KTest, public testing::WithParamInterface<const char*> {
protected:
    void tidy() {
        run("fclose('all'); clear");
        kaSetLastErrIdAndMsgAndStack("", "", nullptr);
    }
};

TEST_P(FailingAllocation, GivesTheResultOrOutOfMemory) {
    writeFile("numbers.txt", "1 2\n3 4\n");
    writeFile("code.k", "function code\n% Some help.\nx = 1;\n");
    const ArrayPtr expected = valueOf(GetParam());
    tidy();

    const LiveBlocks blocks;
    for (std::size_t failing = 1;; ++failing) {
        SCOPED_TRACE("allocation " + std::to_string(failing));
        ut::failAllocation(failing);
        bool allSucceeded = false;
        try {
            const ArrayPtr result = valueOf(GetParam());
            allSucceeded = ut::failAllocation(0) != 0;
            ASSERT_TRUE(sameValue(result, expected));
        } catch (const Vantrel::System::IUserException& error) {
            ASSERT_EQ(ut::failAllocation(0), 0u) << error.what();
            ASSERT_EQ(error.identifier(), "KORVEX:outOfMemory") << error.what();
        }
        tidy();
        ASSERT_TRUE(sameValue(valueOf(GetParam()), expected));
        tidy();
        ASSERT_EQ(blocks.count(), 0);
        if (allSucceeded) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Typical, FailingAllocation, testing::ValuesIn(typicalCalls));

}  // namespace
}  // namespace korvex::test
