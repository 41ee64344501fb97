#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "korvex/io.h"

#include "workload.h"

namespace korvex::bench {
namespace {

/// A file of the library's, open while this object lives.
class OpenFile {
public:
    OpenFile(std::string_view name, std::string_view permission)
        : identifier_(Builtin("fopen")({textArray(name), textArray(permission)})) {}
    ~OpenFile() { Builtin("fclose")({identifier_}); }

    operator const kaArray*() const { return identifier_; }

private:
    ArrayPtr identifier_;
};

ArrayPtr createDoubles(std::size_t count) {
    ArrayPtr column(kaCreateDoubleMatrix(count, 1));
    double next = 0;
    for (double& value : kaWritableElements<double>(column.get())) value = next += 0.25;
    return column;
}

void writeWithTheCLibrary(const char* name, const kaArray* doubles) {
    const auto values = kaElements<double>(doubles);
    std::fwrite(values.data(), sizeof(double), values.size(), ioFopen(name, "wb").get());
}

/// fgets over the rows of a CSV file, against getline.
class Fgets final : public Workload {
public:
    explicit Fgets(std::size_t rows) {
        const ioFile file = ioFopen("table.csv", "w");
        for (std::size_t row = 0; row < rows; ++row) {
            std::fprintf(file.get(), "%zu,%.6f,%.6f,name%zu\n", row, row * 0.37, 1e3 / (row + 1),
                         row % 1000);
        }
    }

    void run() override {
        const Builtin fgets("fgets");
        const OpenFile file("table.csv", "r");
        answer_ = 0;
        for (ArrayPtr line = fgets({file}); kaIsChar(line); line = fgets({file})) {
            answer_ = digest(answer_, kaGetChars(line));
        }
    }

    void runBaseline() override {
        const ioFile file = ioFopen("table.csv", "r");
        char* line = nullptr;
        std::size_t capacity = 0;
        expected_ = 0;
        for (ssize_t length; (length = getline(&line, &capacity, file.get())) > 0;) {
            expected_ = digest(expected_, std::string_view(line, length));
        }
        std::free(line);
    }

    bool agrees() override { return answer_ == expected_; }

private:
    /// Depends on every line, and costs next to nothing beside reading it.
    static std::size_t digest(std::size_t before, auto line) {
        return before * 31 + line.size() + line[line.size() / 2];
    }

    std::size_t answer_ = 0;
    std::size_t expected_ = 0;
};

/// fread of a known number of doubles, against the C library's into an array from the same heap.
class Fread final : public Workload {
public:
    explicit Fread(std::size_t count) : count_(count) {
        writeWithTheCLibrary("doubles", createDoubles(count));
    }

    void run() override {
        answer_ =
            Builtin("fread")({OpenFile("doubles", "r"), numberArray(static_cast<double>(count_)),
                              textArray("*double")});
    }

    void runBaseline() override {
        expected_.reset(kaCreateUninitNumericArray({count_, 1}, ClassId::Double));
        const auto values = kaWritableElements<double>(expected_.get());
        got_ = std::fread(values.data(), sizeof(double), count_, ioFopen("doubles", "rb").get());
    }

    bool agrees() override {
        return std::ranges::equal(kaElements<double>(answer_),
                                  kaElements<double>(expected_).first(got_));
    }

    void discardResults() override {
        answer_.reset();
        expected_.reset();
    }

    bool showsPeakMemory() const override { return true; }

private:
    std::size_t count_;
    ArrayPtr answer_;
    ArrayPtr expected_;
    std::size_t got_ = 0;
};

/// fwrite of doubles to a new file, against the C library's.
class Fwrite final : public Workload {
public:
    explicit Fwrite(std::size_t count) : values_(createDoubles(count)) {}

    void run() override {
        Builtin("fwrite")({OpenFile("answer", "w"), values_, textArray("*double")});
    }
    void runBaseline() override { writeWithTheCLibrary("expected", values_); }
    bool agrees() override { return test::readBytes("answer") == test::readBytes("expected"); }

    /// Whoever writes first after the comparison takes a fifth longer, even with the same code on
    /// both sides. So that write is one that is not timed.
    void discardResults() override {
        for (const char* name : {"answer", "expected", "spare"}) std::filesystem::remove(name);
        writeWithTheCLibrary("spare", values_);
    }

private:
    ArrayPtr values_;
};

constexpr std::size_t doublesIn256MB = (256 << 20) / sizeof(double);

const Registered<Fgets> registeredFgets({"fgets", "getline loop", 1'000'000, 2.5});
const Registered<Fread> registeredFread({"fread", "C fread", doublesIn256MB, 1.1});
const Registered<Fwrite> registeredFwrite({"fwrite", "C fwrite", doublesIn256MB, 1.1});

}  // namespace
}  // namespace korvex::bench
