/*
 * Times reading a CSV file of four columns, an integer, two decimals and a name, against a
 * hand-written parser. The constructor writes the file once, and each run on either side opens and
 * reads it anew. The baseline appends to its columns, so its results must be discarded before it
 * runs again.
 */
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>

#include "workload.h"

namespace korvex::bench {
namespace {

/// A CSV file into columns, against reading it whole and parsing it with from_chars.
class Textscan final : public Workload {
public:
    explicit Textscan(std::size_t rows) {
        const ioFile file = ioFopen("data.csv", "w");
        std::mt19937 random;
        std::uniform_real_distribution<double> number(-1000, 1000);
        for (std::size_t row = 0; row < rows; ++row) {
            // Drawn in a statement of its own, since the order in which function arguments are
            // evaluated is unspecified and could swap x and y.
            const double x = number(random);
            std::fprintf(file.get(), "%zu,%.6f,%.6f,item%zu\n", row, x, number(random), row % 1000);
        }
    }

    void run() override {
        const ArrayPtr file = Builtin("fopen")({textArray("data.csv")});
        columns_ = Builtin("textscan")(
            {file, textArray("%d%f%f%s"), textArray("delimiter"), textArray(",")});
        Builtin("fclose")({file});
    }

    void runBaseline() override {
        const HostString bytes = fileBytes("data.csv");
        const auto rows = static_cast<std::size_t>(std::ranges::count(bytes, '\n'));
        expected_.ids.reserve(rows);
        expected_.xs.reserve(rows);
        expected_.ys.reserve(rows);
        expected_.names.reserve(rows);

        const char* const end = bytes.data() + bytes.size();
        for (const char* line = bytes.data(); line != end;) {
            const auto* lineEnd = static_cast<const char*>(std::memchr(line, '\n', end - line));
            if (!lineEnd) lineEnd = end;
            std::int32_t id = 0;
            double x = 0, y = 0;
            const char* next = line;
            // Parses one value and steps past its comma: in "12,-3.5,7.25,item12" the first call
            // reads 12 and leaves next at the minus sign. A value with anything but a comma after
            // it fails.
            const auto field = [&](auto& value) {
                const auto [after, error] = std::from_chars(next, lineEnd, value);
                next = after + 1;
                return error == std::errc() && after != lineEnd && *after == ',';
            };
            // The calls must run in column order, as each moves next. A bad row ends the parse
            // before any column grows for it, so the columns stay equally long.
            if (!field(id) || !field(x) || !field(y)) break;
            expected_.ids.push_back(id);
            expected_.xs.push_back(x);
            expected_.ys.push_back(y);
            expected_.names.emplace_back(next, lineEnd);
            // When the last line has no newline, lineEnd is already end, and stepping past it
            // would miss the loop's test.
            line = lineEnd == end ? end : lineEnd + 1;
        }
    }

    bool agrees() override {
        const auto columns = kaGetCells(columns_);
        const auto view = [](const HostString& name) { return std::string_view(name); };
        // These comparisons cover lengths as well as values, so a parse that stopped early shows
        // up as a disagreement.
        return std::ranges::equal(kaElements<std::int32_t>(columns[0]), expected_.ids) &&
               std::ranges::equal(kaElements<double>(columns[1]), expected_.xs) &&
               std::ranges::equal(kaElements<double>(columns[2]), expected_.ys) &&
               std::ranges::equal(kaGetCells(columns[3]), expected_.names, {}, kaArrayToStdString,
                                  view);
    }

    void discardResults() override {
        columns_.reset();
        expected_ = {};
    }

    bool showsPeakMemory() const override { return true; }

private:
    struct Table {
        HostVector<std::int32_t> ids;
        HostVector<double> xs, ys;
        HostVector<HostString> names;
    };

    ArrayPtr columns_;
    Table expected_;
};

const Registered<Textscan> registered({"textscan", "from_chars of the file", 1'000'000, 1.5});

}  // namespace
}  // namespace korvex::bench
