// Declared types, and whether values fit them.
#include <algorithm>
#include <cmath>

#include "korvex/oxs.h"

#include "oxs/object_access.h"

namespace oxs {
namespace {

using Fit = COSDataType::Fit;

// The leading space belongs to the suffix, so that `double scalar` leaves exactly `double`.
constexpr std::string_view scalarSuffix = " scalar";

Fit exactIf(bool fits) {
    return fits ? Fit::Exact : Fit::None;
}

Fit fitAsScalar(const kaArray* value, ClassId wanted) {
    // Complex values are refused before the class is compared, so even a complex double does not
    // fit `double scalar`.
    if (!kaIsScalar(value) || kaIsComplex(value)) return Fit::None;
    if (kaGetClassID(value) == wanted) return Fit::Exact;
    if (!kaIsNumeric(value) && !kaIsLogical(value)) return Fit::None;
    // Conversion leads only to double and logical: an int8 scalar fits `double scalar` by
    // conversion, but a double does not fit `int8 scalar`. NaN has no truth value and is refused
    // for logical.
    const bool converts = wanted == ClassId::Double ||
                          (wanted == ClassId::Logical && !std::isnan(kaGetScalar(value)));
    return converts ? Fit::ByConversion : Fit::None;
}

}  // namespace

COSDataType::COSDataType(const char* name) : COSDataType(std::string_view(name)) {}

COSDataType::COSDataType(std::string_view name)
    : name_(name), isScalar_(name.ends_with(scalarSuffix)) {
    if (isScalar_) name.remove_suffix(scalarSuffix.size());
    // `name_` keeps the full declaration for messages, while `className_` is without the suffix,
    // for comparison with a class's name.
    className_ = name;
    classId_ = kaClassIdFromName(name);
    if (name == "any") {
        kind_ = Kind::Any;
    } else if (name == "string") {
        kind_ = Kind::String;
    } else {
        // A name that is no built-in class is taken for one of the class system without looking it
        // up, so the class may be registered later.
        kind_ = classId_ == ClassId::Unknown ? Kind::Object : Kind::BuiltIn;
    }
}

Fit COSDataType::fit(const kaArray* value) const {
    switch (kind_) {
        case Kind::Any: break;
        case Kind::String:
            return exactIf(kaIsCharVector(value) || (kaIsChar(value) && kaIsEmpty(value)));
        case Kind::BuiltIn:
            if (isScalar_) return fitAsScalar(value, classId_);
            // Without the suffix any size fits, but the class must be the same: no conversion is
            // offered.
            return exactIf(value->id == classId_);
        case Kind::Object: {
            const COSObject* object = korvex::oxs::objectIn(value);
            if (!object) return Fit::None;
            const COSClass* cls = &object->getClass();
            // Remembers the last class that fitted, to skip the string comparison. The epoch must
            // match as well, since a new class could occupy the address of a destroyed one.
            if (cls == fittingClass_ && fittingEpoch_ == COSClass::epoch()) return Fit::Exact;
            if (cls->name() != className_) return Fit::None;
            fittingClass_ = cls;
            fittingEpoch_ = COSClass::epoch();
            return Fit::Exact;
        }
    }
    return Fit::Exact;
}

COSMethodSignature& COSMethodSignature::input(COSDataType type) {
    inputs_.push_back(std::move(type));
    if (optionalToCome_ > 0) {
        --optionalToCome_;
    } else {
        // A required input makes all before it required too. After one input, `optional(1)` and
        // two more, the minimum goes 1, 1, 3.
        minInputs_ = inputs_.size();
    }
    return *this;
}

COSMethodSignature& COSMethodSignature::optional(std::size_t count) {
    // Applies to the next `count` inputs declared, so it must come before them; a second call
    // replaces what is left of the first.
    optionalToCome_ = count;
    return *this;
}

COSMethodSignature& COSMethodSignature::moreInputs() {
    moreInputs_ = true;
    return *this;
}

COSMethodSignature& COSMethodSignature::output(COSDataType type) {
    outputs_.push_back(std::move(type));
    return *this;
}

COSMethodSignature& COSMethodSignature::moreOutputs() {
    moreOutputs_ = true;
    return *this;
}

// Every method call asks this of each candidate, so the fit of each input is taken in line.
[[gnu::flatten]] Fit COSMethodSignature::fit(InputSlots inputs) const {
    // With the count checked first, the types are compared only for calls of a possible length.
    if (inputs.size() < minInputs() || inputs.size() > maxInputs()) return Fit::None;
    Fit worst = Fit::Exact;
    const std::size_t declared = std::min(inputs.size(), inputs_.size());
    // Relies on Fit being ordered None, ByConversion, Exact, so that the minimum is the worst.
    // Inputs beyond the declared ones have no type and do not lower it.
    for (std::size_t i = 0; i < declared; ++i) worst = std::min(worst, inputs_[i].fit(inputs[i]));
    return worst;
}

bool COSMethodSignature::fitsByClass(std::size_t count) const {
    // Only the inputs that fit would look at matter here; with none declared the answer is true.
    const std::size_t declared = std::min(count, inputs_.size());
    return std::ranges::all_of(inputs_.begin(),
                               inputs_.begin() + static_cast<std::ptrdiff_t>(declared),
                               &COSDataType::fitsByClass);
}

}  // namespace oxs
