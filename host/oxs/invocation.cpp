#include "oxs/invocation.h"

#include <algorithm>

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
        if (fit == Fit::Exact) return method.get();
        if (fit == Fit::ByConversion && !byConversion) byConversion = method.get();
    }
    return byConversion;
}

[[noreturn]] void raiseNoFit(const COSClass& cls, COSMethods methods, InputSlots arguments) {
    const auto allOf = [&](auto test) {
        return std::ranges::all_of(methods, test, &COSMethodInfo::getSignature);
    };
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

const COSMethodInfo& choose(const COSClass& cls, COSMethods methods, int nlhs,
                            InputSlots arguments) {
    const COSMethodInfo* method = bestFit(methods, arguments);
    if (!method) raiseNoFit(cls, methods, arguments);
    if (std::cmp_greater(nlhs, method->getSignature().maxOutputs())) {
        kaErrMsg(HostMessage::TooManyOutputs);
    }
    return *method;
}

}  // namespace

bool receivesCall(const COSClass& cls, COSMethods methods, InputSlots arguments) {
    if (methods.empty() || arguments.empty()) return false;
    const ::oxs::COSObject* first = objectIn(arguments[0]);
    if (first && &first->getClass() == &cls) return true;
    const COSMethodInfo* method = bestFit(methods, arguments);
    return method && !method->isFirstArgDispatch();
}

void invokeMethod(const COSClass& cls, COSMethods methods, int nlhs, kaArray* plhs[],
                  InputSlots arguments) {
    const COSMethodInfo& method = choose(cls, methods, nlhs, arguments);
    const OutputSlots outputs(plhs, static_cast<std::size_t>(std::max(nlhs, 1)));
    ka::callWithTemporaries(outputs, [&] {
        method.invoke(outputs, arguments);
        if (nlhs > 0 && std::ranges::find(outputs, nullptr) != outputs.end()) {
            kaErrMsg(HostMessage::TooManyOutputs);
        }
    });
}

ArrayPtr construct(const COSClass& cls, int nlhs, InputSlots arguments) {
    const COSMethodInfo& constructor = choose(cls, cls.constructors(), nlhs, arguments);
    kaArray* outputs[1];
    ka::callWithTemporaries(outputs, [&] {
        outputs[0] = cls.createObject().release();
        constructor.invoke(outputs, arguments);
    });
    return ArrayPtr(outputs[0]);
}

}  // namespace korvex::oxs
