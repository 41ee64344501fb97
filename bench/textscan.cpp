#include <algorithm>
#include <cstdio>
#include <random>

#include "korvex/io.h"

#include "workload.h"

namespace korvex::bench {
namespace {

/// A CSV file into columns, against fscanf into vectors.
class Textscan final : public Workload {
public:
    explicit Textscan(std::size_t rows) {
        const ioFile file = ioFopen("data.csv", "w");
        std::mt19937 random;
        std::uniform_real_distribution<double> number(-1000, 1000);
        for (std::size_t row = 0; row < rows; ++row) {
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
        const ioFile file = ioFopen("data.csv", "r");
        int id = 0;
        double x = 0, y = 0;
        char name[64];
        while (std::fscanf(file.get(), "%d,%lf,%lf,%63s", &id, &x, &y, name) == 4) {
            expected_.ids.push_back(id);
            expected_.xs.push_back(x);
            expected_.ys.push_back(y);
            expected_.names.emplace_back(name);
        }
    }

    bool agrees() override {
        const auto columns = kaGetCells(columns_);
        return std::ranges::equal(kaElements<std::int32_t>(columns[0]), expected_.ids) &&
               std::ranges::equal(kaElements<double>(columns[1]), expected_.xs) &&
               std::ranges::equal(kaElements<double>(columns[2]), expected_.ys) &&
               std::ranges::equal(kaGetCells(columns[3]), expected_.names, {}, kaArrayToStdString);
    }

    void discardResults() override {
        columns_.reset();
        expected_ = {};
    }

private:
    struct Table {
        std::vector<int> ids;
        std::vector<double> xs, ys;
        std::vector<std::string> names;
    };

    ArrayPtr columns_;
    Table expected_;
};

const Registered<Textscan> registered({"textscan", "fscanf loop", 1'000'000, 0.5});

}  // namespace
}  // namespace korvex::bench
