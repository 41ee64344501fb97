// klintplx, ktree and xktok.

#include "korvex/analysis.h"

#include "path_test.h"

namespace korvex::test {
namespace {

using CodeAnalysis = PathTest;

TEST_F(CodeAnalysis, TheAnalyserFindsFaultsAndNothingElse) {
    const std::pair<std::string, std::string> cases[] = {
        {"x = 1;\ny = (2 + );\n", "SYNTAX@2 "},
        {"function g\nx = 1;\nx(2) = 3;\n", "FUNCNAME@1 UNUSED@2 "},
        {"x = 1;\n", ""},
        {"function r = f(a)\nglobal g\ng = 1; r = 2;\nfor i = 1:2, end\n", ""},
        {"function f\n[a, b] = size(1);\n", "UNUSED@2 "},
        {"function f\nx = 1; disp(@(x) x)\n", "UNUSED@2 "},
        {"function f\nx = 1; s.x = 2; disp(s.x)\n", "UNUSED@2 "},
        {"function f\nx = 1;\nfunction g\ndisp(x)\nend\nend\n", ""},
        {"function f\nx = 1; save data\nfunction g\ny = 1;\n", "UNUSED@4 "},
        {"function f\nwhile 1\ndisp(x)\nx = 1;\nend\n", ""},
        {"for i = 1:2\nbreak\ndisp(1)\ndisp(2)\nend\ndisp(3)\n", "UNREACHABLE@3 "},
        {"if a\nreturn\nelse\nreturn\nend\ndisp(1)\n", "UNREACHABLE@6 "},
        {"if a\nreturn\nelseif b\nreturn\nend\ntry\nreturn\nend\ndisp(1)\n", ""},
        {"try\nreturn\ncatch err\nreturn\nend\ndisp(1)\n", "UNREACHABLE@6 "},
        {"function f\ntry, disp(1), catch err, end\ntry, catch used, disp(used), end\n",
         "UNUSED@2 "},
    };
    for (const auto& [source, expected] : cases) {
        std::string found;
        for (const KLINT_MESS& finding : KLINT::klint_text("lib/f.k", source)) {
            found += finding.id + "@" + std::to_string(finding.lines[0]) + " ";
        }
        EXPECT_EQ(found, expected) << source;
    }
}

TEST_F(CodeAnalysis, KlintplxReportsAsTextOrStructs) {
    writeFiles(
        {{"good.k", "disp(1)\n"}, {"bad.k", "function bad\nidle = 1;\nreturn\n  disp(2)\n"}});
    const std::string report =
        "L 2 (C 1-4): The variable 'idle' is set but never used.\n"
        "L 4 (C 3-6): This statement can never be reached.\n";
    EXPECT_EQ(textOf("klintplx('bad')"), report);
    expectCases({
        {"klintplx bad.k", prints(report)},
        {"klintplx good bad",
         prints("========== good ==========\n========== bad ==========\n" + report)},
        {"klintplx -id none", prints("NOFILE: The file 'none' cannot be read.\n")},
        {"klintplx('good')", "''"},
        {"r = klintplx('good', '-struct', 'bad'); {size(r), size(r{1}), size(r{2}), "
         "fieldnames(r{1})}",
         "{[2 1], [0 0], [2 1], {'loc'; 'id'; 'message'; 'fix'}}"},
        {"s = r{2}; {s(1).loc, s(2).loc, s(2).id, s(2).fix}",
         "{[2 1 4], [4 3 6; 3 1 6], 'UNREACHABLE', 2}"},
        {"klintplx good -struct", raises("KORVEX:klintplx:NotString", "-struct requires")},
        {"r = klintplx('good', 1)", raises("KORVEX:klintplx:NotString", "cannot be converted")},
    });
}

TEST_F(CodeAnalysis, KtreeGivesTables) {
    writeFile("f.k", "function r = f(a) % note\nr = a(1) + a;\n");
    run("[names, k] = ktree;");
    expectCases({
        {"{k.ERR, names{69}, size(names)}", "{69, 'ERR', [69 1]}"},
        {"[n, s, t] = ktree('x = -y;'); {n, s, t}",
         "{[k.SCRIPT 2 0 0 1 1 0 0 1 0; k.ASSIGN 3 0 1 1 1 0 0 2 1; k.VARIABLE 0 4 2 1 1 1 1 0 0;"
         "  k.UMINUS 5 0 2 1 5 0 0 1 0; k.NAME 0 0 4 1 6 2 2 0 0],"
         " [1 1 1 1 0; 2 1 6 0 1], {'x'; 'y'}}"},
        {"[n, s, t] = ktree('f', '', '-file', '-comments'); {n(end, 1), t{n(end, 8)}, s(:, 2:5)}",
         "{k.COMMENT, '% note', [2 3 1 0; 2 2 0 2]}"},
        {"[n, s, t] = ktree(''); {size(n), size(s), t}", "{[1 10], [0 5], {}}"},
        {"[n, s, t] = ktree('x', 1); {n, s, t}",
         "{[69 0 0 0 0 0 0 1 0 0], [], {'The argument(s) to ktree must be strings'}}"},
        {"[n, s, t] = ktree('x = )'); t", "{'L 1 (C 5): Expected a value, but found '')''.'}"},
        {"ktree('none', '-file')", "[69 0 0 0 0 0 0 1 0 0]"},
        {"size(ktree('x', '', '', '', '', '', '', '', '', '', 1))", "[3 10]"},
    });
}

TEST_F(CodeAnalysis, AChainOfOperatorsIsNoNesting) {
    std::string sum = "x = 1";
    for (int i = 0; i < 10'000; ++i) sum += " - 1";
    writeFile("sum.k", sum + ";\n");
    run("[names, k] = ktree;");
    expectCases({
        // Each operation holds the one before it, with its place.
        {"n = ktree('x = 1 - 2 + 3;'); n(4:end, [1 4 6])",
         "[k.PLUS 2 11; k.MINUS 4 7; k.NUMBER 5 5; k.NUMBER 5 9; k.NUMBER 4 13]"},
        {"n = ktree('sum.k', '-file'); [size(n, 1), n(4, 1), n(end, 4)]", "[20004, k.MINUS, 4]"},
        {"klintplx('sum')", "''"},
    });
}

TEST_F(CodeAnalysis, EveryConstructHasItsOwnKindOfNode) {
    const auto tables = KTREE().klint_text(R"(function [r, s] = f(a)
        global g
        persistent p
        [r, s] = h(+1, -2i, ~a', 'x', (1:2), [1], {2}, @h, @(x) x, a{end}.b.(a)(:));
        r = 1 + 2 - 3 * 4 / 5 ^ 6 .* 7 ./ 8 .^ 9 < 1 <= 2 > 3 >= 4 == 5 ~= 6 & 7 | 8 && 9 || 1;
        for i = a, break, end
        while a, continue, end
        if a, h word, elseif a, return, else, try, a, catch, end, end
        !ls
        function inner, end
        end
        function sub, end)");
    ASSERT_EQ(tables.message, "");
    std::vector<std::string_view> unused(KTREE::nodenames().begin(), KTREE::nodenames().end());
    for (const auto& node : tables.nodes) std::erase(unused, KTREE::nodenames()[node.kind - 1]);
    EXPECT_EQ(unused, (std::vector<std::string_view>{"SCRIPT", "COMMENT", "ERR"}));
}

TEST_F(CodeAnalysis, XktokTellsWhereStatementsBegin) {
    const std::string longLine = "x = [" + std::string(20000, ' ') + "1];";
    expectCases({
        {"xktok({'a = 1;'; 'b = 1 + ...'; '2;'; '% note'; ''})", "[1; 2; 2; 0; 0]"},
        {"[a, b] = xktok({'x = [1'; '% note'; '2]'; 'y = ''open'; 'z = $'}); [a b]",
         "[1 0; 0 0; 1 0; 4 1; 5 1]"},
        {"xktok({'" + longLine + "'; 'y'})", "[1; 2]"},
        {"xktok({})", "[]"},
        {"xktok", raises("KORVEX:xktok:usage")},
        {"xktok({'a', 'b'})", raises("KORVEX:xktok:cell")},
        {"xktok({1})", raises("KORVEX:xktok:char")},
        {"xktok(cell(2, 1))", raises("KORVEX:xktok:char")},
    });
}

}  // namespace
}  // namespace korvex::test
