/*
 * Picks the overload that a call's arguments fit and runs it, for methods and for constructors
 * alike. Both go through choose, which first asks a small cache of earlier choices, then compares
 * all signatures, and raises an error that explains the misfit if none will do. The cache is
 * shared, mutable state without a lock, and it relies on the class epoch to drop entries whose
 * pointers may be stale. The call itself runs inside callWithTemporaries, with the outputs passed
 * as slots for the method to fill.
 */
#include "oxs/invocation.h"

#include <algorithm>
#include <array>
#include <functional>

#include <boost/container/static_vector.hpp>

#include "ka/gateway.h"
#include "oxs/object_access.h"

namespace korvex::oxs {
namespace {

using ::oxs::COSMethodInfo;
using ::oxs::OutputSlots;
using Fit = ::oxs::COSDataType::Fit;

/// Null when the arguments fit none.
const COSMethodInfo* bestFit(COSMethods methods, InputSlots arguments) {
    const COSMethodInfo* byConversion = nullptr;
    for (const auto& method : methods) {
        if (method->getMemberAccess() != ::oxs::MemberAccess::Public) continue;
        const Fit fit = method->getSignature().fit(arguments);
        // An exact fit ends the search, while a fit by conversion is only noted: if the first
        // method fits by conversion and the third exactly, the third is chosen.
        if (fit == Fit::Exact) return method.get();
        if (fit == Fit::ByConversion && !byConversion) byConversion = method.get();
    }
    return byConversion;
}

[[noreturn]] void raiseNoFit(const COSClass& cls, COSMethods methods, InputSlots arguments) {
    const auto allOf = [&](auto test) {
        return std::ranges::all_of(methods, test, &COSMethodInfo::getSignature);
    };
    // The count is blamed only if it rules out all overloads. With maxima of 2 and 3, four
    // arguments are too many, but three lead on to the later tests. An empty list also satisfies
    // this test, so front() below is reached with at least one method.
    if (allOf([&](const auto& signature) { return arguments.size() > signature.maxInputs(); })) {
        kaErrMsg(HostMessage::TooManyInputs);
    }
    if (allOf([&](const auto& signature) { return arguments.size() < signature.minInputs(); })) {
        kaErrMsg(HostMessage::NotEnoughInputs);
    }
    std::string given;
    for (const kaArray* argument : arguments) {
        given += (given.empty() ? "" : ", ") + kaGetClassName(argument);
    }
    kaErrMsgIdAndTxt("KORVEX:class:noMatchingSignature",
                     "No method '%s' of class %s takes these arguments (%s).",
                     std::string(methods.front()->getName()).c_str(), cls.name().c_str(),
                     given.c_str());
}

/// What a fit by class depends on, for one argument.
struct ArgumentClass {
    ClassId id;
    // Objects of different classes share one id, so the class pointer is needed to tell them
    // apart.
    const COSClass* objectClass;  ///< Of an object of the class system.

    explicit ArgumentClass(const kaArray* argument) : id(argument->id) {
        const ::oxs::COSObject* object = objectIn(argument);
        objectClass = object ? &object->getClass() : nullptr;
    }
    bool operator==(const ArgumentClass&) const = default;
};

/// The method last chosen from a class's methods of one name, for arguments of the same classes,
/// when the fit of every candidate depends on nothing else. A choice holds while no class has been
/// destroyed: the methods and the classes compared live as long as their classes do.
class Choices {
public:
    const COSMethodInfo* find(COSMethods methods, InputSlots arguments) const {
        const Choice& choice = choices_[slotOf(methods)];
        // Different method lists can land in one slot, so the full key is compared. The count
        // notices an overload added in place, and the epoch guards against a new class at an old
        // address.
        if (choice.methods != methods.data() || choice.methodCount != methods.size() ||
            choice.classes.size() != arguments.size() || choice.epoch != COSClass::epoch()) {
            return nullptr;
        }
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            if (ArgumentClass(arguments[i]) != choice.classes[i]) return nullptr;
        }
        return choice.method;
    }

    void remember(COSMethods methods, InputSlots arguments, const COSMethodInfo& method) {
        // Asked of all candidates, not just the chosen one: if another's fit depended on the
        // value, the next call might deserve a different choice.
        const bool byClass = std::ranges::all_of(methods, [&](const auto& candidate) {
            return candidate->getSignature().fitsByClass(arguments.size());
        });
        // Longer calls are not cached, since the fixed vector of classes has room for four.
        if (!byClass || arguments.size() > maxArguments) return;
        Choice& choice = choices_[slotOf(methods)];
        // Overwrites whatever shared the slot. The empty braces clear the classes, which are then
        // filled from the arguments.
        choice = {methods.data(), methods.size(), COSClass::epoch(), {}, &method};
        for (const kaArray* argument : arguments) choice.classes.emplace_back(argument);
    }

private:
    static constexpr std::size_t maxArguments = 4;

    struct Choice {
        const std::unique_ptr<COSMethodInfo>* methods = nullptr;
        std::size_t methodCount = 0;
        std::uint64_t epoch = 0;
        boost::container::static_vector<ArgumentClass, maxArguments> classes;
        const COSMethodInfo* method = nullptr;
    };

    std::size_t slotOf(COSMethods methods) const {
        // Aligned addresses agree in their low bits; dividing by the element size spreads them
        // better over the 16 slots.
        return std::hash<const void*>()(methods.data()) / sizeof(methods[0]) % choices_.size();
    }

    std::array<Choice, 16> choices_;
};

/// The class system runs on the interpreter's thread only.
Choices choices;

const COSMethodInfo& choose(const COSClass& cls, COSMethods methods, int nlhs,
                            InputSlots arguments) {
    const COSMethodInfo* method = choices.find(methods, arguments);
    if (!method) {
        method = bestFit(methods, arguments);
        if (!method) raiseNoFit(cls, methods, arguments);
        choices.remember(methods, arguments, *method);
    }
    // The number of outputs plays no part in the choice or the cache key, so it is checked for
    // remembered methods too. cmp_greater compares the signed and unsigned values correctly.
    if (std::cmp_greater(nlhs, method->getSignature().maxOutputs())) {
        kaErrMsg(HostMessage::TooManyOutputs);
    }
    return *method;
}

}  // namespace

bool receivesCall(const COSClass& cls, COSMethods methods, InputSlots arguments) {
    if (methods.empty() || arguments.empty()) return false;
    const ::oxs::COSObject* first = objectIn(arguments[0]);
    // With an object of the class in front, the call is claimed without a fit, so that wrong
    // arguments get this class's error message.
    if (first && &first->getClass() == &cls) return true;
    const COSMethodInfo* method = bestFit(methods, arguments);
    // With the object further back, only a method that does not insist on the first argument may
    // claim the call.
    return method && !method->isFirstArgDispatch();
}

void invokeMethod(const COSClass& cls, COSMethods methods, int nlhs, kaArray* plhs[],
                  InputSlots arguments) {
    const COSMethodInfo& method = choose(cls, methods, nlhs, arguments);
    // There is one slot even for `nlhs` 0, so `plhs` must have room for it; with `nlhs` 3 there
    // are three.
    const OutputSlots outputs(plhs, static_cast<std::size_t>(std::max(nlhs, 1)));
    ka::callWithTemporaries(outputs, [&] {
        method.invoke(outputs, arguments);
        // With `nlhs` 0 the single slot may stay null. Otherwise a null slot means that the method
        // did not deliver a requested output.
        if (nlhs > 0 && std::ranges::find(outputs, nullptr) != outputs.end()) {
            kaErrMsg(HostMessage::TooManyOutputs);
        }
    });
}

ArrayPtr construct(const COSClass& cls, int nlhs, InputSlots arguments) {
    // Chosen before the object is created, so a misfit costs no instance.
    const COSMethodInfo& constructor = choose(cls, cls.constructors(), nlhs, arguments);
    kaArray* outputs[1];
    ka::callWithTemporaries(outputs, [&] {
        // The constructor finds the new object in its output slot and fills it in there; the slot
        // owns it until it is wrapped again below.
        outputs[0] = cls.createObject().release();
        constructor.invoke(outputs, arguments);
    });
    return ArrayPtr(outputs[0]);
}

}  // namespace korvex::oxs
