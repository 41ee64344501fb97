#include <array>
#include <map>
#include <random>

#include "oxs/invocation.h"
#include "workload.h"

namespace korvex::bench {
namespace {

/// m(key) = value for random keys, then m(key) for each, as the class system calls subsasgn and
/// subsref; against the same in a std::map.
class Map final : public Workload {
public:
    explicit Map(std::size_t count) : keys_(count) {
        std::mt19937_64 random;
        for (double& key : keys_) key = static_cast<double>(random() >> 11);
        kaSetField(indexing_.get(), 0, "type", kaCreateString("()"));
        kaSetField(indexing_.get(), 0, "subs", kaCreateCellMatrix(1, 1));
    }

    void run() override {
        // The first pair sets the types.
        const ArrayPtr first(kaCreateDoubleScalar(keys_[0]));
        map_ = oxs::construct(class_, 1, std::array<const kaArray*, 2>{first, first});

        const oxs::COSMethods subsasgn = class_.findMethods("subsasgn");
        for (const double key : keys_) {
            const ArrayPtr value(kaCreateDoubleScalar(valueFor(key)));
            call(subsasgn, {map_, indexingBy(key), value});
        }
        const oxs::COSMethods subsref = class_.findMethods("subsref");
        sum_ = 0;
        for (const double key : keys_) sum_ += kaGetScalar(call(subsref, {map_, indexingBy(key)}));
    }

    void runBaseline() override {
        for (const double key : keys_) baseline_[key] = valueFor(key);
        expectedSum_ = 0;
        for (const double key : keys_) expectedSum_ += baseline_.at(key);
    }

    bool agrees() override {
        const ArrayPtr count(kaGetPropertyShared(map_, "Count"));
        return sum_ == expectedSum_ && kaElements<std::uint64_t>(count)[0] == baseline_.size();
    }

    void discardResults() override {
        map_.reset();
        baseline_.clear();
    }

private:
    static double valueFor(double key) { return key / 3; }

    const kaArray* indexingBy(double key) {
        kaSetCell(kaGetWritableField(indexing_.get(), 0, 1), 0, kaCreateDoubleScalar(key));
        return indexing_;
    }

    ArrayPtr call(oxs::COSMethods methods, std::initializer_list<const kaArray*> arguments) const {
        kaArray* result;
        oxs::invokeMethod(class_, methods, 1, &result, {arguments.begin(), arguments.size()});
        return ArrayPtr(result);
    }

    const oxs::COSClass& class_ = *oxs::COSClass::getClass("containers.Map");
    std::vector<double> keys_;
    ArrayPtr indexing_{kaCreateStructMatrix(1, 1, {"type", "subs"})};
    ArrayPtr map_;
    std::map<double, double> baseline_;
    double sum_ = 0;
    double expectedSum_ = 0;
};

const Registered<Map> registered({"Map", "std::map", 1'000'000, 1.5});

}  // namespace
}  // namespace korvex::bench
