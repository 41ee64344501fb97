// The interface behind which a Map keeps its entries, whatever their types.
#pragma once

#include <cstdint>
#include <memory>

#include "korvex/ka.h"

#include "frame/handler.h"

namespace Vantrel::KClassLibrary::KContainers {

/// Entries in ascending order of their keys. Arrays that are passed in are only read. A key or
/// value of the wrong type raises "KORVEX:Containers:TypeMismatch", and whatever fails leaves the
/// dictionary as it was.
class IDictionary : public MemoryOperationOverloads {
public:
    virtual ~IDictionary() = default;

    virtual std::uint64_t size() const = 0;
    bool isEmpty() const { return size() == 0; }

    /// Adds an entry, or replaces the value of one.
    virtual void insert(const kaArray* key, const kaArray* value) = 0;
    /// Only warns when there is no such entry.
    void remove(const kaArray* key);
    /// Raises an error when there is no such entry.
    virtual kaArray* at(const kaArray* key) const = 0;
    /// False also for a key of the wrong type.
    bool isKey(const kaArray* key) const;
    virtual void clear() = 0;

    /// Each is a row of cells, in the order of the keys.
    virtual kaArray* keys() const = 0;
    virtual kaArray* values() const = 0;
    /// The saved form: a struct of "keys", "values" and "uniformity".
    kaArray* toStruct() const;
    /// Inserts every entry into another dictionary, which converts it to its own types.
    virtual void copyTo(IDictionary& target) const = 0;

    const char* keyType() const { return kaClassIdToName(keyClass_); }
    const char* valueType() const { return isUniform() ? kaClassIdToName(valueClass_) : "any"; }
    std::unique_ptr<IDictionary> clone() const;

protected:
    /// The class of values of any type is `ClassId::Unknown`.
    IDictionary(ClassId keyClass, ClassId valueClass)
        : keyClass_(keyClass), valueClass_(valueClass) {}

    [[noreturn]] static void raiseNoKey();

private:
    bool isUniform() const { return valueClass_ != ClassId::Unknown; }

    virtual bool contains(const kaArray* key) const = 0;
    virtual void erase(const kaArray* key) = 0;

    ClassId keyClass_;
    ClassId valueClass_;
};

/// An empty dictionary for keys and values of these classes. Logical keys and integer keys of fewer
/// than 32 bits are held as doubles; values of a class that is not plain may be of any type. Raises
/// an error when no key can have that class.
std::unique_ptr<IDictionary> createDictionary(ClassId keyClass, ClassId valueClass);

}  // namespace Vantrel::KClassLibrary::KContainers
