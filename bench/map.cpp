/*
 * Times filling a containers.Map and reading it back, one key at a time, against a std::map given
 * the same keys and values. The constructor draws the keys once, in random or sorted order, and
 * both sides walk them in that order. The library's side reuses one subscript structure, changed
 * in place through a raw pointer.
 */
#include <algorithm>
#include <array>
#include <map>
#include <random>

#include "oxs/invocation.h"
#include "workload.h"

namespace korvex::bench {
namespace {

enum class KeyOrder { Random, Ascending };

/// m(key) = value for many keys, then m(key) for each, as the class system calls subsasgn and
/// subsref; against the same in a std::map.
template <KeyOrder order>
class Map final : public Workload {
public:
    explicit Map(std::size_t count) : keys_(count) {
        std::mt19937_64 generator;
        // Dropping 11 of the 64 bits leaves integers below 2^53, which a double holds exactly, so
        // different draws never round to one key.
        for (double& key : keys_) key = static_cast<double>(generator() >> 11);
        if (order == KeyOrder::Ascending) std::ranges::sort(keys_);
        kaArray* subscripts = kaCreateCellMatrix(1, 1);
        kaSetCell(subscripts, 0, kaCreateDoubleScalar(0));
        key_ = kaWritableElements<double>(kaGetWritableCell(subscripts, 0)).data();
        kaSetField(indexing_.get(), 0, "type", kaCreateString("()"));
        kaSetField(indexing_.get(), 0, "subs", subscripts);
    }

    void run() override {
        // The first pair sets the types.
        const ArrayPtr value(kaCreateDoubleScalar(keys_[0]));
        // It uses keys_[0] as both key and value. The loop's first pass assigns that key again, so
        // the pair adds nothing to the final count.
        map_ = oxs::construct(class_, 1, std::array<const kaArray*, 2>{value, value});

        const oxs::COSMethods subsasgn = class_.findMethods("subsasgn");
        double& number = kaWritableElements<double>(value.get())[0];
        for (const double key : keys_) {
            *key_ = key;
            number = valueFor(key);
            // The returned array is dropped, so the entry must be reachable through map_, which
            // the reads below and `agrees` use.
            call(subsasgn, {map_, indexing_, value});
        }
        const oxs::COSMethods subsref = class_.findMethods("subsref");
        sum_ = 0;
        for (const double key : keys_) {
            *key_ = key;
            sum_ += kaGetScalar(call(subsref, {map_, indexing_}));
        }
    }

    void runBaseline() override {
        // With the library's allocator and its hint, which costs random keys a comparison.
        for (const double key : keys_) {
            // Ascending keys belong at the end, where the hint is right and saves the descent
            // through the tree.
            baseline_.insert_or_assign(baseline_.end(), key, valueFor(key));
        }
        expectedSum_ = 0;
        for (const double key : keys_) expectedSum_ += baseline_.at(key);
    }

    bool agrees() override {
        const ArrayPtr count(kaGetPropertyShared(map_, "Count"));
        // The sums can be compared exactly, as both add the same quotients in the same order. A
        // repeated key counts once on either side.
        return sum_ == expectedSum_ && kaElements<std::uint64_t>(count)[0] == baseline_.size();
    }

    void discardResults() override {
        map_.reset();
        // Otherwise the next baseline would overwrite existing nodes instead of inserting new
        // ones.
        baseline_.clear();
    }

private:
    static double valueFor(double key) { return key / 3; }

    ArrayPtr call(oxs::COSMethods methods, std::initializer_list<const kaArray*> arguments) const {
        kaArray* result;
        oxs::invokeMethod(class_, methods, 1, &result, {arguments.begin(), arguments.size()});
        return ArrayPtr(result);
    }

    const oxs::COSClass& class_ = *oxs::COSClass::getClass("containers.Map");
    std::vector<double> keys_;
    ArrayPtr indexing_{kaCreateStructMatrix(1, 1, {"type", "subs"})};
    double* key_;  ///< The subscript in `indexing_`.
    ArrayPtr map_;
    std::map<double, double, std::less<>, utAllocator<std::pair<const double, double>>> baseline_;
    double sum_ = 0;
    double expectedSum_ = 0;
};

const Registered<Map<KeyOrder::Random>> shuffled({"Map", "std::map", 1'000'000, 1.0});
const Registered<Map<KeyOrder::Ascending>> ascending({"Map, sorted keys", "std::map", 1'000'000,
                                                      1.3});

}  // namespace
}  // namespace korvex::bench
