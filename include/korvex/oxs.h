// The class system: packages, classes that a library describes, and their objects.
//
// An object is a reference-counted handle: all copies of an object array refer to one `COSObject`.
// Descriptions that are handed over belong to the class system from then on.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "korvex/ka.h"

namespace oxs {

class COSClass;
class COSPackage;

/// The host's out-of-memory error, as the class system raises it.
class COSOutOfMemoryException : public Vantrel::System::IUserException {
public:
    COSOutOfMemoryException();
};

/// The base of descriptions, which live on the host heap.
class COSDescription {
public:
    COSDescription() = default;
    COSDescription(const COSDescription&) = delete;
    virtual ~COSDescription() = default;

    /// Throws `COSOutOfMemoryException`.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* block) noexcept { utFree(block); }

    virtual std::string_view getName() const = 0;
};

/// The base of what a class keeps for each of its objects.
class COSInstanceData {
public:
    virtual ~COSInstanceData() = default;
};

/// A private member is only for the class system, which copies, saves and restores through it.
enum class MemberAccess { Public = 0, Private = 2 };

/// The declared type of a property or an argument: "any", "string", or the name of a class, which
/// " scalar" may follow.
class COSDataType {
public:
    /// Any real number converts to "double scalar", and any but NaN to "logical scalar".
    enum class Fit { None, ByConversion, Exact };

    COSDataType(const char* name);
    explicit COSDataType(std::string_view name);

    const std::string& name() const noexcept { return name_; }
    Fit fit(const kaArray* value) const;
    /// Whether the fit depends on nothing but the value's class, and for an object on its class.
    bool fitsByClass() const noexcept {
        return kind_ != Kind::String && !(kind_ == Kind::BuiltIn && isScalar_);
    }

private:
    enum class Kind { Any, String, BuiltIn, Object };

    std::string name_;
    std::string className_;
    ClassId classId_;
    Kind kind_;
    bool isScalar_;
    /// The class of the last object that fitted, while no class has been destroyed since, so that
    /// its address cannot have been taken by another.
    mutable const COSClass* fittingClass_ = nullptr;
    mutable std::uint64_t fittingEpoch_ = 0;
};

// ---- Properties ---------------------------------------------------------------------------------

/// The bits of a property's flag word. The class system acts on `Transient` and `Visible`; the
/// others describe the property.
enum PropertyFlag : std::uint32_t {
    InitAllowed = 0x2,
    DefaultAllowed = 0x4,
    ResetAllowed = 0x8,
    Transient = 0x20,  ///< Not saved.
    CopyAllowed = 0x40,
    ListenerGetAllowed = 0x80,
    ListenerSetAllowed = 0x100,
    InspectAllowed = 0x200,
    Visible = 0x800,  ///< Displayed with the object.
    Dependent = 0x2000,
    BuiltOnDemand = 0x4000,
};

struct PropMethods {
    ArrayPtr (*get)(const COSInstanceData& data);
    /// Null for a property that cannot be set. The value fits the property's type.
    void (*set)(COSInstanceData& data, const kaArray* value) = nullptr;
};

struct COSPropT {
    std::string_view name;
    COSDataType type;
    PropMethods methods;
    MemberAccess getAccess;
    MemberAccess setAccess;
    std::uint32_t flags;
    std::string_view description;
};

/// The accessors of a property, from member functions of the instance data. A getter returns a
/// number, a text or an `ArrayPtr`; a setter takes a `bool`, a `std::string` or a `const kaArray*`.
template <std::derived_from<COSInstanceData> Data, auto getter, auto setter = nullptr>
constexpr PropMethods propMethods() {
    PropMethods methods{[](const COSInstanceData& data) {
        auto value = std::invoke(getter, static_cast<const Data&>(data));
        if constexpr (Element<decltype(value)>) {
            return ArrayPtr(kaCreateScalar(value));
        } else if constexpr (std::same_as<decltype(value), ArrayPtr>) {
            return value;
        } else {
            return ArrayPtr(kaCreateString(value));
        }
    }};
    using Setter = decltype(setter);
    if constexpr (!std::is_null_pointer_v<Setter>) {
        methods.set = [](COSInstanceData& data, const kaArray* value) {
            auto& target = static_cast<Data&>(data);
            if constexpr (std::invocable<Setter, Data&, std::string>) {
                std::invoke(setter, target, kaArrayToStdString(value));
            } else if constexpr (std::same_as<Setter, void (Data::*)(bool)>) {
                std::invoke(setter, target, kaGetScalar(value) != 0);
            } else {
                std::invoke(setter, target, value);
            }
        };
    }
    return methods;
}

// ---- Methods ------------------------------------------------------------------------------------

/// The inputs of a method call. They fit the method's signature, so each slot can be read as its
/// declared type.
class InputSlots : public std::span<const kaArray* const> {
public:
    using span::span;
    InputSlots(std::span<const kaArray* const> arrays) : span(arrays) {}

    double number(std::size_t slot) const { return kaGetScalar((*this)[slot]); }
    bool truth(std::size_t slot) const { return number(slot) != 0; }
    std::string text(std::size_t slot) const { return kaArrayToStdString((*this)[slot]); }
};

/// One slot for each output that was asked for, and at least one; all null at first. The output
/// count of a call is the number of slots that the method filled.
using OutputSlots = std::span<kaArray*>;

/// What a method takes and gives, declared by a chain of calls:
///
///     COSMethodSignature().input("cell").optional(1).input("string").output("double")
class COSMethodSignature {
public:
    COSMethodSignature& input(COSDataType type);
    /// The next `count` inputs may be left out.
    COSMethodSignature& optional(std::size_t count);
    /// Any number of further inputs, of any type, may follow.
    COSMethodSignature& moreInputs();
    COSMethodSignature& output(COSDataType type);
    COSMethodSignature& moreOutputs();

    std::size_t minInputs() const noexcept { return minInputs_; }
    std::size_t maxInputs() const noexcept { return moreInputs_ ? SIZE_MAX : inputs_.size(); }
    std::size_t maxOutputs() const noexcept { return moreOutputs_ ? SIZE_MAX : outputs_.size(); }
    /// The worst fit of any input; `None` also for too few or too many.
    COSDataType::Fit fit(InputSlots inputs) const;
    /// Whether the fit of `count` inputs depends on nothing but their classes.
    bool fitsByClass(std::size_t count) const;

private:
    std::vector<COSDataType> inputs_;
    std::vector<COSDataType> outputs_;
    std::size_t minInputs_ = 0;
    std::size_t optionalToCome_ = 0;
    bool moreInputs_ = false;
    bool moreOutputs_ = false;
};

/// One method. A method that has the short name of its class is a constructor: it finds the new
/// object in output slot 0 and leaves it there.
class COSMethodInfo : public COSDescription {
public:
    COSMethodInfo(std::string_view name, COSMethodSignature signature)
        : name_(name), signature_(std::move(signature)) {}

    std::string_view getName() const final { return name_; }
    const COSMethodSignature& getSignature() const noexcept { return signature_; }

    virtual void invoke(OutputSlots outputs, InputSlots inputs) const = 0;

    /// Whether a call reaches the method only when the object is its first argument.
    virtual bool isFirstArgDispatch() const { return true; }
    /// A method that is not visible can be called, but help does not mention it.
    virtual bool isVisible() const { return true; }
    virtual MemberAccess getMemberAccess() const { return MemberAccess::Public; }

private:
    std::string name_;
    COSMethodSignature signature_;
};

/// The methods of one name in one class, in order of definition.
using COSMethods = std::span<const std::unique_ptr<COSMethodInfo>>;

// ---- Classes and packages -----------------------------------------------------------------------

/// `getName` is the short name, without the package.
class COSClassInfo : public COSDescription {
public:
    virtual std::string_view getDescription() const = 0;
    virtual std::string_view getDetailedDescription() const = 0;

    /// Adds the properties and methods. Called once, when the class is added.
    virtual void registerMembers(COSClass& cls) const = 0;
    virtual std::unique_ptr<COSInstanceData> createInstance() const = 0;

    virtual bool isHidden() const { return false; }
    /// Whether the constructor runs, without arguments, before a saved object is restored.
    virtual bool isConstructedOnLoad() const { return true; }
};

class COSPackageInfo : public COSDescription {
public:
    /// Adds the package's classes. Called when the first of them is looked for.
    virtual void load(COSPackage& package) const = 0;
};

class COSClass : public std::enable_shared_from_this<COSClass> {
public:
    /// The class of that full name, such as "containers.Map"; null when there is none. It lives
    /// until it is removed and its last object is gone.
    static const COSClass* getClass(std::string_view name);
    /// Every class, in a package or not.
    static std::vector<const COSClass*> all();
    /// Adds a class outside any package, in place of any earlier one of its name.
    static void addGlobalClass(std::unique_ptr<COSClassInfo> info);
    static void removeGlobalClass(std::string_view name) noexcept;

    COSClass(std::string name, std::unique_ptr<COSClassInfo> info);
    ~COSClass();

    /// Counts the classes destroyed, from 1.
    static std::uint64_t epoch() noexcept;

    /// The full name.
    const std::string& name() const noexcept { return name_; }
    const COSClassInfo& info() const noexcept { return *info_; }

    void addProperty(COSPropT property);
    void addMethod(std::unique_ptr<COSMethodInfo> method);

    /// In order of definition.
    std::span<const COSPropT> properties() const noexcept { return properties_; }
    /// Empty when the class has no method of that name. Constructors are not among the methods.
    COSMethods findMethods(std::string_view name) const;
    COSMethods constructors() const noexcept { return constructors_; }

    /// An array with a new object on which no constructor has run.
    ArrayPtr createObject() const;

private:
    std::string name_;
    std::unique_ptr<COSClassInfo> info_;
    std::vector<COSPropT> properties_;
    std::vector<std::unique_ptr<COSMethodInfo>> constructors_;
    std::map<std::string, std::vector<std::unique_ptr<COSMethodInfo>>, std::less<>> methods_;
};

class COSPackage {
public:
    /// A package stays for the life of the process; adding its name again changes nothing.
    static void addPackage(std::unique_ptr<COSPackageInfo> info);
    /// Null when there is none of that name.
    static COSPackage* getPackage(std::string_view name);

    explicit COSPackage(std::unique_ptr<COSPackageInfo> info) : info_(std::move(info)) {}

    void addClass(std::unique_ptr<COSClassInfo> info);
    /// The class of that short name, or null.
    const COSClass* findClass(std::string_view name);

    using Classes = std::map<std::string, std::shared_ptr<COSClass>, std::less<>>;
    /// By short name.
    const Classes& classes();

private:
    std::unique_ptr<COSPackageInfo> info_;
    Classes classes_;
    bool isLoaded_ = false;
};

// ---- Objects ------------------------------------------------------------------------------------

class COSObject final : public kaObject {
public:
    explicit COSObject(std::shared_ptr<const COSClass> cls);

    std::string className() const override { return class_->name(); }
    void display(const kaArray* self) const override;

    const COSClass& getClass() const noexcept { return *class_; }
    COSInstanceData& data() const noexcept { return *data_; }

private:
    std::shared_ptr<const COSClass> class_;
    std::unique_ptr<COSInstanceData> data_;
};

/// A constructor without inputs, which has an `Actor` prepare the new object's data.
template <std::derived_from<COSInstanceData> Data, std::invocable<Data&> Actor>
class COSConstructorCPP final : public COSMethodInfo {
public:
    explicit COSConstructorCPP(const COSClass& cls)
        : COSMethodInfo(cls.info().getName(),
                        COSMethodSignature().output(COSDataType(cls.name()))) {}

    bool isFirstArgDispatch() const override { return false; }

    void invoke(OutputSlots outputs, InputSlots) const override {
        Actor()(static_cast<Data&>(static_cast<const COSObject&>(kaGetObject(outputs[0])).data()));
    }
};

}  // namespace oxs

/// The object that an array holds; null when it holds none of the class system.
const oxs::COSObject* omGetObject(const kaArray* array) noexcept;

inline bool omIsOXS(const kaArray* array) noexcept {
    return omGetObject(array) != nullptr;
}

/// The instance data of the object that an array holds; null when it is no `Data`.
template <std::derived_from<oxs::COSInstanceData> Data>
requires std::is_final_v<Data> Data* omGetInstanceData(const kaArray* array) noexcept {
    const oxs::COSObject* object = omGetObject(array);
    if (!object) return nullptr;
    oxs::COSInstanceData& data = object->data();
    return typeid(data) == typeid(Data) ? static_cast<Data*>(&data) : nullptr;
}

// The functions below raise an error when `object` holds no object of the class system.

/// The value of a public property.
kaArray* kaGetPropertyShared(const kaArray* object, std::string_view name);

/// A 1-by-1 struct of the public properties that are visible.
ArrayPtr omGetVisibleProperties(const kaArray* object);

/// Prints an object by its `disp` method, or else its class and its visible properties.
void omDisp(const kaArray* object);

/// The plain value that an object is saved as: a 1-by-1 struct of the properties that have a setter
/// and are not transient, in order of definition. The values may hold objects in their turn, even
/// this one.
ArrayPtr omSaveObject(const kaArray* object);
/// A new object from the full name of its class and such a value; null when there is no such
/// class. Raises an error when the value is not one that the class could have saved.
ArrayPtr omRestoreObject(std::string_view className, const kaArray* saved);
