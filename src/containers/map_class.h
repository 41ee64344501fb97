// What the methods of containers.Map share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "korvex/oxs.h"

#include "containers/dictionary.h"

namespace Vantrel::KClassLibrary::KContainers {

using oxs::InputSlots;
using oxs::OutputSlots;
using Signature = oxs::COSMethodSignature;

/// The type of a Map in a signature.
inline constexpr char mapType[] = "containers.Map scalar";

/// What the class system keeps for one Map.
class DictionaryWrapper final : public oxs::COSInstanceData, public MemoryOperationOverloads {
public:
    IDictionary& dictionary() const { return *dictionary_; }
    void install(std::unique_ptr<IDictionary> dictionary) { dictionary_ = std::move(dictionary); }

    std::uint64_t getCount() const { return dictionary_->size(); }
    const char* getKeyType() const { return dictionary_->keyType(); }
    const char* getValueType() const { return dictionary_->valueType(); }
    ArrayPtr getSerialization() const { return ArrayPtr(dictionary_->toStruct()); }
    /// Takes what `getSerialization` gave. After an error the old dictionary is still there.
    void loadFromStruct(const kaArray* saved);

private:
    std::unique_ptr<IDictionary> dictionary_ = createDictionary(ClassId::Char, ClassId::Char);
};

/// The class of the first array, for messages.
inline std::string classNameOf(InputSlots slots) {
    return kaGetClassName(slots[0]);
}

/// The dictionary of one of the inputs. Raises an error when that input is no Map.
IDictionary& dictionaryOfArgument(InputSlots inputs, std::size_t slot = 0);

/// Gives a new Map its dictionary.
void installDictionary(const kaArray* map, std::unique_ptr<IDictionary> dictionary);

class DictionaryBaseMI : public oxs::COSMethodInfo {
protected:
    DictionaryBaseMI(const oxs::COSClass& owner, std::string_view name, Signature signature)
        : COSMethodInfo(name, std::move(signature)), owner_(owner) {}

    const oxs::COSClass& owner() const { return owner_; }

private:
    const oxs::COSClass& owner_;
};

class DictionaryInvisibleMI : public DictionaryBaseMI {
public:
    bool isVisible() const final { return false; }

protected:
    using DictionaryBaseMI::DictionaryBaseMI;
};

template <std::derived_from<DictionaryBaseMI>... Methods>
void addMethods(oxs::COSClass& map) {
    (map.addMethod(std::make_unique<Methods>(map)), ...);
}

void addConstructors(oxs::COSClass& map);
void addIndexingMethods(oxs::COSClass& map);       ///< subsasgn, at, subsref
void addQueryMethods(oxs::COSClass& map);          ///< remove, isKey, keys, values, size, length
void addConcatenationMethods(oxs::COSClass& map);  ///< horzcat, vertcat, cat, end

}  // namespace Vantrel::KClassLibrary::KContainers
