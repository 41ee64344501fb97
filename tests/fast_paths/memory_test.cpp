// The heap keeps freed small blocks on shelves by size, and short matrices lie in their header or
// behind it in one block. A reused block must hold what a new one would.
#include "support/k_test.h"

namespace korvex::test {
namespace {

class Memory : public KTest {
protected:
    Memory() {
        // The sizes for which a new array of `make(n)` is not all zeros, each made just after
        // blocks of its size were filled with sevens and freed.
        writeFile("unzeroed.k",
                  "function bad = unzeroed(make, sizes)\nbad = [];\nfor n = sizes\n"
                  "  for k = 1:3, d{k} = ~make(n) * 7; end\n  clear d\n"
                  "  if any(reshape(make(n), 1, [])), bad(end + 1) = n; end\nend\n");
        // The sizes for which arrays of n elements, made and freed among each other, do not keep
        // their values to the last element.
        writeFile("unkept.k",
                  "function bad = unkept(make, sizes)\nbad = [];\nv = [1 0 1];\nfor n = "
                  "sizes(sizes > 0)\n"
                  "  c = {};\n  for k = 1:3, c{k} = make(n); c{k}(:) = 1; c{k}(end) = v(k); end\n"
                  "  e = cell(1, 3); for k = 1:3, e{k} = make(n); end\n"
                  "  for k = 1:3\n"
                  "    if c{k}(end) ~= v(k) || any(c{k}(1:end-1) ~= 1), bad(end + 1) = n; end\n"
                  "  end\n  clear c e\nend\n");
    }
};

// Every size up to past the largest short matrix, in each width of element: the size steps of
// the shelves fall every 16 bytes, and data moves from the header to behind it at 32.
TEST_F(Memory, ReusedBlocksAreZeroedWholeAndHoldTheirLastElement) {
    expectCases({
        {"for k = 1:5, x = (1:40) * 3; end; clear x; z = zeros(5, 8); any(z(:))", "false"},
        {"c = {}; for k = 1:3, c{k} = true(1, 41); end; clear c; 1", "1"},
    });
    const std::vector<std::pair<const char*, const char*>> makers = {
        {"@(n) zeros(1, n)", "0:70"},           {"@(n) zeros(n, 1, 'single')", "0:140"},
        {"@(n) zeros(1, n, 'int16')", "0:270"}, {"@(n) zeros(1, n, 'uint8')", "0:530"},
        {"@(n) false(1, n)", "0:530"},          {"@(n) zeros(2, n / 2)", "0:2:70"},
    };
    for (const auto& [make, sizes] : makers) {
        const std::string arguments = std::string("(") + make + ", " + sizes + ")";
        expectCases({
            {"unzeroed" + arguments, "[]"},
            {"unkept" + arguments, "[]"},
        });
    }
}

// Data in the header is copied with it, data behind it is shared until written.
TEST_F(Memory, ShortMatricesAreCopiedOnWrite) {
    for (const char* n : {"1", "4", "5", "8", "63", "64", "65", "600"}) {
        run(std::string("n = ") + n + ";");
        expectBothWays({"n", "n + 70"}, {
                                            "a = 1:$$; b = a; b(1) = -1; a(1:n)",
                                            "a = 1:$$; b = a; a(n) = -1; b(1:n)",
                                            "a = uint8(1:$$); b = {a}; b{1}(n) = 0; a(1:n)",
                                            "a = 'x' + zeros(1, $$); b = a; b(1) = 'y'; a(1:n)",
                                        });
    }
}

}  // namespace
}  // namespace korvex::test
