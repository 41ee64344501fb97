#include <algorithm>

#include "workload.h"

namespace korvex::bench {
namespace {

/// cellfun with a handle to a builtin, against calling that builtin's handler in a loop.
class Cellfun final : public Workload {
public:
    explicit Cellfun(std::size_t count) : cell_(kaCreateCellMatrix(1, count)) {
        for (std::size_t i = 0; i < count; ++i) {
            kaSetCell(cell_.get(), i,
                      i % 3 == 0 ? kaCreateString("text") : kaCreateDoubleScalar(1));
        }
    }

    void run() override { answers_ = Builtin("cellfun")({handle_, cell_}); }

    void runBaseline() override {
        const GatewayHandler handler = Builtin("ischar").handler();
        expected_.reserve(kaGetNumberOfElements(cell_));
        for (const kaArray* element : kaGetCells(cell_)) {
            kaArray* answer = nullptr;
            handler(1, &answer, 1, &element);
            expected_.push_back(kaElements<bool>(answer)[0]);
            kaDestroyArray(answer);
        }
    }

    bool agrees() override { return std::ranges::equal(kaElements<bool>(answers_), expected_); }

    void discardResults() override {
        answers_.reset();
        std::vector<char>().swap(expected_);
    }

private:
    ArrayPtr cell_;
    ArrayPtr handle_{kaFunctionHandleFromString("ischar")};
    ArrayPtr answers_;
    std::vector<char> expected_;
};

const Registered<Cellfun> registered({"cellfun", "handler loop", 1'000'000, 1.3});

}  // namespace
}  // namespace korvex::bench
