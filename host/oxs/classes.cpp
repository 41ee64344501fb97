// Classes, packages, and the tables that find them by name.
#include "korvex/oxs.h"

#include "ut/hooks.h"

namespace oxs {
namespace {

// Serves as the epoch by which caches notice that class addresses may have been reused. It starts
// at 1, so an unused Choice, whose epoch is 0, cannot match.
std::uint64_t destroyedClasses = 1;
COSPackage::Classes globalClasses;
// Map nodes stay put when others are added, so the pointers that getPackage hands out remain
// valid.
std::map<std::string, COSPackage, std::less<>> packages;

}  // namespace

COSOutOfMemoryException::COSOutOfMemoryException()
    : IUserException(korvex::ut::exceptionFor(HostMessage::OutOfMemory)) {}

void* COSDescription::operator new(std::size_t bytes) {
    // The block comes zeroed. A null result becomes an exception, so a new-expression does not see
    // one.
    if (void* block = utCalloc(bytes, 1)) return block;
    throw COSOutOfMemoryException();
}

const COSClass* COSClass::getClass(std::string_view name) {
    // The split is at the last dot: `a.b.C` is class `C` in the package registered as `a.b`.
    // Nothing is looked up in an outer package `a`.
    if (const std::size_t dot = name.rfind('.'); dot != name.npos) {
        COSPackage* package = COSPackage::getPackage(name.substr(0, dot));
        return package ? package->findClass(name.substr(dot + 1)) : nullptr;
    }
    const auto found = globalClasses.find(name);
    return found == globalClasses.end() ? nullptr : found->second.get();
}

std::vector<const COSClass*> COSClass::all() {
    std::vector<const COSClass*> classes;
    for (const auto& global : globalClasses) classes.push_back(global.second.get());
    for (auto& package : packages) {
        // Asking a package for its classes loads it, so this call loads those not loaded yet and
        // may fail as loading does.
        for (const auto& member : package.second.classes()) classes.push_back(member.second.get());
    }
    return classes;
}

void COSClass::addGlobalClass(std::unique_ptr<COSClassInfo> info) {
    // The name is copied because `info` is moved away in the next statement.
    const std::string name(info->getName());
    // A class of the same name is replaced. Objects share ownership of their class, so the old one
    // lives until its last object is gone.
    globalClasses.insert_or_assign(name, std::make_shared<COSClass>(name, std::move(info)));
}

void COSClass::removeGlobalClass(std::string_view name) noexcept {
    const auto found = globalClasses.find(name);
    if (found != globalClasses.end()) globalClasses.erase(found);
}

COSClass::COSClass(std::string name, std::unique_ptr<COSClassInfo> info)
    : name_(std::move(name)), info_(std::move(info)) {
    // Must run in the body, once `info_` is set, since addMethod reads it. No shared_ptr owns the
    // class yet, so createObject cannot be used from here.
    info_->registerMembers(*this);
}

COSClass::~COSClass() {
    // Raised when the class really goes, not when it leaves its table, for until then pointers to
    // it hold.
    ++destroyedClasses;
}

std::uint64_t COSClass::epoch() noexcept {
    return destroyedClasses;
}

void COSClass::addProperty(COSPropT property) {
    properties_.push_back(std::move(property));
}

void COSClass::addMethod(std::unique_ptr<COSMethodInfo> method) {
    // Constructors are recognised by the name in the class info, not by `name_`, which includes
    // the package. Overloads stay in the order of registration, on which the choice among them
    // depends.
    const std::string name(method->getName());
    (name == info_->getName() ? constructors_ : methods_[name]).push_back(std::move(method));
}

COSMethods COSClass::findMethods(std::string_view name) const {
    const auto found = methods_.find(name);
    return found == methods_.end() ? COSMethods() : found->second;
}

ArrayPtr COSClass::createObject() const {
    // Needs a class that a shared_ptr owns, as those in the tables are.
    return ArrayPtr(kaCreateObject(std::make_shared<COSObject>(shared_from_this())));
}

void COSPackage::addPackage(std::unique_ptr<COSPackageInfo> info) {
    const std::string name(info->getName());
    // The first package of a name stays and a later one is discarded, whereas addClass lets the
    // later class win.
    packages.try_emplace(name, std::move(info));
}

COSPackage* COSPackage::getPackage(std::string_view name) {
    const auto found = packages.find(name);
    return found == packages.end() ? nullptr : &found->second;
}

void COSPackage::addClass(std::unique_ptr<COSClassInfo> info) {
    const std::string name(info->getName());
    const std::string fullName = std::string(info_->getName()) + "." + name;
    classes_.insert_or_assign(name, std::make_shared<COSClass>(fullName, std::move(info)));
}

const COSPackage::Classes& COSPackage::classes() {
    if (!isLoaded_) {
        // When loading fails, the next look-up tries again.
        info_->load(*this);
        // Set only after load returns. Classes added before a failure are replaced by name on the
        // next attempt, not doubled.
        isLoaded_ = true;
    }
    return classes_;
}

const COSClass* COSPackage::findClass(std::string_view name) {
    // The call to classes() loads the package first; it returns `classes_` itself, so the iterator
    // can be compared with its end.
    const auto found = classes().find(name);
    return found == classes_.end() ? nullptr : found->second.get();
}

}  // namespace oxs
