// containers.Map(...): of nothing, of two cells, and of one key and its value.
#include "containers/map_class.h"
#include "containers/type_inference.h"

namespace Vantrel::KClassLibrary::KContainers {
namespace {

class DictionaryConstructorMI : public DictionaryBaseMI {
public:
    void invoke(OutputSlots outputs, InputSlots inputs) const final {
        installDictionary(outputs[0], build(inputs));
    }

protected:
    /// The name and value of a parameter may follow the leading inputs.
    DictionaryConstructorMI(const oxs::COSClass& owner, Signature leading)
        : DictionaryBaseMI(
              owner, "Map",
              leading.optional(2).input("string").input("logical scalar").output(mapType)) {}

private:
    virtual std::unique_ptr<IDictionary> build(InputSlots inputs) const = 0;
};

class Dictionary_Dictionary_0MI final : public DictionaryConstructorMI {
public:
    explicit Dictionary_Dictionary_0MI(const oxs::COSClass& owner)
        : DictionaryConstructorMI(owner, Signature()) {}

private:
    std::unique_ptr<IDictionary> build(InputSlots inputs) const override {
        return createDefaultDictionary(uniformValuesParameter(inputs).value_or(false));
    }
};

class Dictionary_Dictionary_CellsMI final : public DictionaryConstructorMI {
public:
    explicit Dictionary_Dictionary_CellsMI(const oxs::COSClass& owner)
        : DictionaryConstructorMI(owner, Signature().input("cell").input("cell")) {}

private:
    std::unique_ptr<IDictionary> build(InputSlots inputs) const override {
        auto dictionary = createDictionary(inputs);
        insertPairs(*dictionary, inputs[0], inputs[1]);
        return dictionary;
    }
};

/// The last to be tried: it takes surplus inputs too, so that they get the Map's own message.
class Dictionary_DictionaryMI final : public DictionaryConstructorMI {
public:
    explicit Dictionary_DictionaryMI(const oxs::COSClass& owner)
        : DictionaryConstructorMI(owner, Signature().input("any").input("any").moreInputs()) {}

private:
    std::unique_ptr<IDictionary> build(InputSlots inputs) const override {
        auto dictionary = createDictionary(inputs);
        const kaArray* key = inputs[0];
        if (kaIsCell(key)) {
            kaErrMsgIdAndTxt("KORVEX:Containers:Map:KeyValueMismatch",
                             "The values must be a cell array when the keys are a cell array.");
        }
        if (!kaIsScalar(key) && !kaIsCharVector(key)) {
            kaErrMsgIdAndTxt("KORVEX:Containers:Map:NonScalar",
                             "Key must be either a scalar or a character vector. Use cell arrays "
                             "to create a %s with multiple key-value pairs.",
                             owner().name().c_str());
        }
        dictionary->insert(key, inputs[1]);
        return dictionary;
    }
};

}  // namespace

void addConstructors(oxs::COSClass& map) {
    addMethods<Dictionary_Dictionary_0MI, Dictionary_Dictionary_CellsMI, Dictionary_DictionaryMI>(
        map);
}

}  // namespace Vantrel::KClassLibrary::KContainers
