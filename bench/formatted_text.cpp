#include <algorithm>
#include <array>
#include <charconv>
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
        const auto lineEnd = line.data() + line.size();
        for (std::size_t i = 0; i < values.size(); i += 2) {
            char* next = std::to_chars(line.data(), lineEnd, static_cast<int>(values[i])).ptr;
            *next++ = ',';
            next = std::to_chars(next, lineEnd, values[i + 1], std::chars_format::fixed, 6).ptr;
            *next++ = '\n';
            expected_.append(line.data(), next);
        }
    }

    bool agrees() override { return std::ranges::equal(kaGetChars(text_), expected_); }

    void discardResults() override {
        text_.reset();
        HostString().swap(expected_);
    }

private:
    ArrayPtr format_ = textArray("%d,%.6f\\n");
    ArrayPtr pairs_;
    ArrayPtr text_;
    HostString expected_;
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
        const char* const end = bytes_.data() + bytes_.size();
        const char* next = bytes_.data();
        for (double value;;) {
            next = std::find_if_not(next, end, [](char c) { return c == ' '; });
            const auto [after, error] = std::from_chars(next, end, value);
            if (error != std::errc()) break;
            expected_.push_back(value);
            next = after;
        }
    }

    bool agrees() override { return std::ranges::equal(kaElements<double>(numbers_), expected_); }

    void discardResults() override {
        numbers_.reset();
        expected_ = HostVector<double>();
    }

private:
    ArrayPtr format_ = textArray("%f");
    std::string bytes_;
    ArrayPtr text_;
    ArrayPtr numbers_;
    HostVector<double> expected_;
};

const Registered<Sprintf> printing({"sprintf", "to_chars loop", 1'000'000, 1.1});
const Registered<Sscanf> scanning({"sscanf", "from_chars loop", 1'000'000, 1.15});

}  // namespace
}  // namespace korvex::bench
