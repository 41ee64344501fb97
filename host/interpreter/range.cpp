#include "interpreter/range.h"

#include <algorithm>
#include <limits>

#include "interpreter/arrays.h"
#include "interpreter/numbers.h"

namespace korvex::interpreter {
namespace {

long double boundOf(const kaArray* bound) {
    if (!kaIsPlain(bound) || !kaIsScalar(bound) || kaIsComplex(bound)) {
        kaSimpleErrMsgIdAndTxt("KORVEX:badOperand", "The bounds of a range must be real scalars.");
    }
    return isWideInteger(bound) ? Numbers<long double>(bound)[0] : kaGetScalar(bound);
}

bool holds(ClassId id, long double number) {
    return visitElementType(id, [&]<class T>(T) { return convertElement<T>(number) == number; });
}

}  // namespace

Range::Range(std::span<const kaArray* const> bounds) {
    if (std::ranges::any_of(bounds, kaIsEmpty)) return;
    first_ = boundOf(bounds.front());
    last_ = boundOf(bounds.back());
    if (bounds.size() == 3) step_ = boundOf(bounds[1]);
    for (const kaArray* bound : bounds) {
        class_ = combinedClass(class_, kaGetClassID(bound), "The operator :");
    }
    if (kaIsChar(bounds.front()) && kaIsChar(bounds.back())) class_ = ClassId::Char;
    if (step_ == 0) return;

    long double steps = (last_ - first_) / step_;
    if (step_ != std::trunc(step_) || first_ != std::trunc(first_)) {
        // 0:0.1:0.3 is meant to reach 0.3, which its rounded bounds just miss.
        const double epsilon = class_ == ClassId::Single ? std::numeric_limits<float>::epsilon()
                                                         : std::numeric_limits<double>::epsilon();
        rounding_ = 2 * epsilon * std::max(std::abs(first_), std::abs(last_));
        steps += std::min(rounding_ / std::abs(step_), 0.5L);
    }
    if (steps >= 0) count_ = convertElement<std::size_t>(std::floor(steps) + 1);
    if (count_ == 0 || !isIntegerClass(class_)) return;

    // Rounding or saturation would repeat elements.
    for (const std::size_t index :
         {std::size_t{0}, std::min<std::size_t>(1, count_ - 1), count_ - 1}) {
        if (holds(class_, at(index))) continue;
        kaErrMsgIdAndTxt("KORVEX:badOperand", "A range of class %s cannot hold %.15g.",
                         kaClassIdToName(class_), static_cast<double>(at(index)));
    }
}

long double Range::at(std::size_t index) const {
    if (index == 0) return first_;
    // In double, so that -1:0.1:1 passes exactly through 0; an integer class needs more digits.
    const long double value =
        isIntegerClass(class_)
            ? first_ + static_cast<long double>(index) * step_
            : static_cast<double>(first_) + static_cast<double>(index) * static_cast<double>(step_);
    if (index + 1 == count_ && std::abs(value - last_) <= rounding_) return last_;
    return step_ > 0 ? std::min(value, last_) : std::max(value, last_);
}

ArrayPtr Range::element(std::size_t index) const {
    return visitElementType(
        class_, [&]<class T>(T) { return ArrayPtr(kaCreateScalar(convertElement<T>(at(index)))); });
}

ArrayPtr Range::toArray() const {
    return tabulate({1, count_}, class_, [&](std::size_t i) { return at(i); });
}

}  // namespace korvex::interpreter
