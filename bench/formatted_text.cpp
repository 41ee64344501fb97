#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "workload.h"

namespace korvex::bench {
namespace {

/// The same numbers in every run, of both signs and with all their digits in use.
class RandomNumbers {
public:
    double next() { return distribution_(engine_); }

private:
    std::mt19937_64 engine_;
    std::uniform_real_distribution<double> distribution_{-1000, 1000};
};

class Sprintf final : public Workload {
public:
    explicit Sprintf(std::size_t count) : pairs_(kaCreateDoubleMatrix(2, count)) {
        RandomNumbers random;
        const auto values = kaWritableElements<double>(pairs_.get());
        for (std::size_t i = 0; i < count; ++i) {
            values[2 * i] = static_cast<double>(i);
            values[2 * i + 1] = random.next();
        }
    }

    void run() override { text_ = Builtin("sprintf")({format_, pairs_}); }

    void runBaseline() override {
        const auto values = kaElements<double>(pairs_);
        std::array<char, 64> line;
        for (std::size_t i = 0; i < values.size(); i += 2) {
            const int length = std::snprintf(line.data(), line.size(), "%d,%.6f\n",
                                             static_cast<int>(values[i]), values[i + 1]);
            expected_.append(line.data(), length);
        }
    }

    bool agrees() override { return std::ranges::equal(kaGetChars(text_), expected_); }

    void discardResults() override {
        text_.reset();
        std::string().swap(expected_);
    }

private:
    ArrayPtr format_ = textArray("%d,%.6f\\n");
    ArrayPtr pairs_;
    ArrayPtr text_;
    std::string expected_;
};

class Sscanf final : public Workload {
public:
    explicit Sscanf(std::size_t count) {
        RandomNumbers random;
        for (std::size_t i = 0; i < count; ++i) bytes_ += utSprintf(" %.6f", random.next());
        text_ = textArray(bytes_);
    }

    void run() override { numbers_ = Builtin("sscanf")({text_, format_}); }

    void runBaseline() override {
        for (char* next = bytes_.data(); *next != '\0';) {
            expected_.push_back(std::strtod(next, &next));
        }
    }

    bool agrees() override { return std::ranges::equal(kaElements<double>(numbers_), expected_); }

    void discardResults() override {
        numbers_.reset();
        expected_ = std::vector<double>();
    }

private:
    ArrayPtr format_ = textArray("%f");
    std::string bytes_;
    ArrayPtr text_;
    ArrayPtr numbers_;
    std::vector<double> expected_;
};

const Registered<Sprintf> printing({"sprintf", "snprintf loop", 1'000'000, 0.5});
const Registered<Sscanf> scanning({"sscanf", "strtod loop", 1'000'000, 0.8});

}  // namespace
}  // namespace korvex::bench
