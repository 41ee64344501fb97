/*
 * Wraps classes of the object system as Function objects that the dispatcher can call like others.
 * A lookup finds the class by name and gives null if the class, or a fitting method or
 * constructor, is missing. Otherwise it returns a Function whose lambdas hold the class and pass
 * the call's arguments on to oxs.
 */
#include "dispatcher/class_system.h"

#include "oxs/invocation.h"

namespace korvex::dispatcher {
namespace {

using ClassPtr = std::shared_ptr<const oxs::COSClass>;

/// A function may be remembered after its class is removed, so it shares the class. May be null.
ClassPtr classNamed(std::string_view name) {
    const oxs::COSClass* cls = oxs::COSClass::getClass(name);
    // Works only for a class that a shared_ptr already owns; otherwise shared_from_this throws.
    return cls ? cls->shared_from_this() : nullptr;
}

// The count must not be negative, since the cast would turn -1 into the largest size_t.
oxs::InputSlots slotsOf(int nrhs, const kaArray* prhs[]) {
    return {prhs, static_cast<std::size_t>(nrhs)};
}

}  // namespace

FunctionPtr findClassMethod(std::string_view name, const std::string& className) {
    const ClassPtr cls = classNamed(className);
    const oxs::COSMethods methods = cls ? cls->findMethods(name) : oxs::COSMethods();
    if (methods.empty()) return nullptr;
    return std::make_shared<Function>(Function{
        .kind = FunctionKind::ClassMethod,
        .name = std::string(name),
        .className = className,
        .invoke =
            [cls, methods](int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
                // The methods were gathered at lookup, so a call does not search by name again,
                // and `receives` judges the arguments against the same set.
                oxs::invokeMethod(*cls, methods, nlhs, plhs, slotsOf(nrhs, prhs));
            },
        .receives =
            [cls, methods](Arguments arguments) {
                return oxs::receivesCall(*cls, methods, arguments);
            },
    });
}

FunctionPtr findConstructor(std::string_view className) {
    const ClassPtr cls = classNamed(className);
    if (!cls || cls->constructors().empty()) return nullptr;
    return std::make_shared<Function>(Function{
        .kind = FunctionKind::Constructor,
        .name = cls->name(),
        .invoke =
            [cls](int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
                // Ownership of the new object passes to the caller through `plhs[0]`, which is
                // written even when `nlhs` is 0.
                plhs[0] = oxs::construct(*cls, nlhs, slotsOf(nrhs, prhs)).release();
            },
    });
}

bool isClassPackage(std::string_view name) {
    return ::oxs::COSPackage::getPackage(name) != nullptr;
}

}  // namespace korvex::dispatcher
