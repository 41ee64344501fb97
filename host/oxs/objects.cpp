// Objects, and all that goes through their properties: access, display, copying and saving.
#include <algorithm>

#include "korvex/console.h"
#include "korvex/oxs.h"

#include "oxs/invocation.h"
#include "oxs/object_access.h"

using oxs::COSClass;
using oxs::COSObject;
using oxs::COSPropT;
using oxs::MemberAccess;

namespace {

// The reference points into the array's attachment, so the array must outlive its use.
const COSObject& objectOf(const kaArray* array) {
    if (const COSObject* object = omGetObject(array)) return *object;
    kaErrMsgIdAndTxt("KORVEX:class:notAnObject", "A value of class %s has no properties.",
                     kaGetClassName(array).c_str());
}

const COSPropT& propertyNamed(const COSClass& cls, std::string_view name) {
    const auto found = std::ranges::find(cls.properties(), name, &COSPropT::name);
    if (found != cls.properties().end()) return *found;
    kaErrMsgIdAndTxt("KORVEX:class:noSuchProperty", "Class %s has no property '%s'.",
                     cls.name().c_str(), std::string(name).c_str());
}

// `complaint` completes the sentence, so it has to begin with a verb, as in `is private`.
[[noreturn]] void raiseAbout(const COSClass& cls, const COSPropT& property, const char* identifier,
                             const std::string& complaint) {
    kaErrMsgIdAndTxt(identifier, "The property '%s' of class %s %s.",
                     std::string(property.name).c_str(), cls.name().c_str(), complaint.c_str());
}

/// Sets a property whatever its access.
void assign(const COSObject& object, const COSPropT& property, const kaArray* value) {
    // A fit by conversion passes as well. The test converts nothing, so the setter receives the
    // value in its original class and must cope with it.
    if (property.type.fit(value) == oxs::COSDataType::Fit::None) {
        raiseAbout(object.getClass(), property, "KORVEX:class:wrongPropertyType",
                   "must be a " + property.type.name());
    }
    // The data is written although the object is const here, so another array that holds the same
    // object sees the change.
    property.methods.set(object.data(), value);
}

bool isShown(const COSPropT& property) {
    return (property.flags & oxs::Visible) && property.getAccess == MemberAccess::Public;
}

bool isSaved(const COSPropT& property) {
    // A property without a setter could not be restored. Saving and restoring both use this test,
    // so they agree on the set of fields.
    return !(property.flags & oxs::Transient) && property.methods.set;
}

ArrayPtr structOfProperties(const COSObject& object, bool (*isWanted)(const COSPropT&)) {
    ArrayPtr record(kaCreateStructMatrix(1, 1, {}));
    for (const COSPropT& property : object.getClass().properties()) {
        if (!isWanted(property)) continue;
        // The getter is called whatever the property's access, which lets private properties be
        // saved. The value's ownership passes to the record.
        kaSetField(record.get(), 0, property.name, property.methods.get(object.data()).release());
    }
    return record;
}

}  // namespace

COSObject::COSObject(std::shared_ptr<const COSClass> cls)
    : class_(std::move(cls)), data_(class_->info().createInstance()) {}

void COSObject::display(const kaArray* self) const {
    omDisp(self);
}

const COSObject* omGetObject(const kaArray* array) noexcept {
    return korvex::oxs::objectIn(array);
}

kaArray* kaGetPropertyShared(const kaArray* object, std::string_view name) {
    const COSObject& source = objectOf(object);
    const COSPropT& property = propertyNamed(source.getClass(), name);
    // Checked before the getter runs, so a refused read has no side effects.
    if (property.getAccess != MemberAccess::Public) {
        raiseAbout(source.getClass(), property, "KORVEX:class:privateProperty", "is private");
    }
    return property.methods.get(source.data()).release();
}

void korvex::oxs::setProperty(const kaArray* object, std::string_view name, const kaArray* value) {
    const COSObject& target = objectOf(object);
    const COSPropT& property = propertyNamed(target.getClass(), name);
    // Public access is not enough: without a setter the property is read-only, and calling it
    // would fail.
    if (property.setAccess != MemberAccess::Public || !property.methods.set) {
        raiseAbout(target.getClass(), property, "KORVEX:class:readOnlyProperty", "cannot be set");
    }
    assign(target, property, value);
}

ArrayPtr omGetVisibleProperties(const kaArray* object) {
    return structOfProperties(objectOf(object), isShown);
}

void omDisp(const kaArray* object) {
    const COSClass& cls = objectOf(object).getClass();
    // A `disp` method of the class replaces the standard display entirely. If it does not accept
    // the object alone, the call raises an error and nothing is printed in its stead.
    if (const oxs::COSMethods disp = cls.findMethods("disp"); !disp.empty()) {
        // invokeMethod forms one output slot even when no output is asked for, so it needs
        // somewhere to point.
        kaArray* noOutput;
        return korvex::oxs::invokeMethod(cls, disp, 0, &noOutput, {&object, 1});
    }
    utPuts(cls.name() + " (" + std::string(cls.info().getDescription()) + ")\n");
    ioPrintStructure(omGetVisibleProperties(object));
}

ArrayPtr omSaveObject(const kaArray* object) {
    return structOfProperties(objectOf(object), isSaved);
}

ArrayPtr omRestoreObject(std::string_view className, const kaArray* saved) {
    const COSClass* cls = COSClass::getClass(className);
    // An unknown class is reported by null, which the caller must check; the other failures raise
    // errors.
    if (!cls) return nullptr;
    // Classes that ask for it go through their constructor without arguments; others start from a
    // bare instance. The saved values are written over either.
    ArrayPtr object = cls->info().isConstructedOnLoad() ? korvex::oxs::construct(*cls, 1, {})
                                                        : cls->createObject();
    // Anything but a single struct counts as holding no fields, so the first property to restore
    // raises the error. A class with none to restore accepts it.
    const bool isRecord = kaIsStruct(saved) && kaIsScalar(saved);
    for (const COSPropT& property : cls->properties()) {
        if (!isSaved(property)) continue;
        const kaArray* value = isRecord ? kaGetField(saved, 0, property.name) : nullptr;
        if (!value) raiseAbout(*cls, property, "KORVEX:class:badSavedObject", "was not saved");
        // assign ignores access, so private properties come back too, but their types are still
        // checked. Fields that match no saved property are ignored.
        assign(objectOf(object), property, value);
    }
    return object;
}
