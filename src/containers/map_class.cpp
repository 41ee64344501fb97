// The package "containers" and its class "Map", as the class system learns of them.
#include "containers/map_class.h"

#include <array>

#include "containers/type_inference.h"
#include "frame/registration.h"

namespace Vantrel::KClassLibrary::KContainers {
namespace {

void defineMapMembers(oxs::COSClass& map) {
    using enum oxs::MemberAccess;
    using enum oxs::PropertyFlag;
    using oxs::propMethods;
    using Map = DictionaryWrapper;
    constexpr auto shown = DefaultAllowed | Transient | InspectAllowed | Visible | Dependent;
    constexpr auto saved = DefaultAllowed | InspectAllowed | BuiltOnDemand;

    map.addProperty({"Count", "uint64 scalar", propMethods<Map, &Map::getCount>(), Public, Private,
                     shown, "Number of pairs in the collection"});
    map.addProperty({"KeyType", "string", propMethods<Map, &Map::getKeyType>(), Public, Private,
                     shown, "Type of key used by the MAP."});
    map.addProperty({"ValueType", "string", propMethods<Map, &Map::getValueType>(), Public, Private,
                     shown, "Type of value used by the MAP."});
    map.addProperty({"serialization", "struct",
                     propMethods<Map, &Map::getSerialization, &Map::loadFromStruct>(), Private,
                     Private, saved, "Serialization property."});

    addConstructors(map);
    addIndexingMethods(map);
    addQueryMethods(map);
    addConcatenationMethods(map);
}

class DictionaryInfo final : public oxs::COSClassInfo {
public:
    std::string_view getName() const override { return "Map"; }
    std::string_view getDescription() const override { return "KORVEX Map Container"; }
    std::string_view getDetailedDescription() const override { return getDescription(); }

    void registerMembers(oxs::COSClass& map) const override { defineMapMembers(map); }

    std::unique_ptr<oxs::COSInstanceData> createInstance() const override {
        return std::make_unique<DictionaryWrapper>();
    }
};

class ContainersPackage final : public oxs::COSPackageInfo {
public:
    std::string_view getName() const override { return "containers"; }

    void load(oxs::COSPackage& package) const override {
        package.addClass(std::make_unique<DictionaryInfo>());
    }
};

struct SavedForm {
    const kaArray* keys;
    const kaArray* values;
    const kaArray* uniformity;
};

/// The fields go by their places, not by their names.
SavedForm readSavedForm(const kaArray* saved) {
    if (kaIsScalar(saved) && kaGetNumberOfFields(saved) >= 3) {
        const auto field = [&](std::size_t i) {
            return kaOrEmpty(kaGetFieldByNumber(saved, 0, i));
        };
        const SavedForm form{field(0), field(1), field(2)};
        if (kaIsCell(form.keys) && kaIsCell(form.values) &&
            kaGetNumberOfElements(form.keys) == kaGetNumberOfElements(form.values) &&
            kaIsLogical(form.uniformity) && kaIsScalar(form.uniformity)) {
            return form;
        }
    }
    kaErrMsgIdAndTxt("KORVEX:Containers:Map:InvalidSerialization",
                     "A saved Map must be a struct of a cell of keys, a cell of as many values, "
                     "and a logical scalar.");
}

}  // namespace

void DictionaryWrapper::loadFromStruct(const kaArray* saved) {
    const auto [keys, values, uniformity] = readSavedForm(saved);
    if (kaIsEmpty(keys)) {
        // The types are inferred from the entries, so without any they are those of a new Map.
        return install(createDefaultDictionary(kaIsLogicalScalarTrue(uniformity)));
    }
    const ArrayPtr parameter(kaCreateString("UniformValues"));
    const std::array<const kaArray*, 4> inputs{keys, values, parameter, uniformity};
    auto restored = createDictionary(inputs);
    insertPairs(*restored, keys, values);
    install(std::move(restored));
}

IDictionary& dictionaryOfArgument(InputSlots inputs, std::size_t slot) {
    if (auto* map = omGetInstanceData<DictionaryWrapper>(inputs[slot])) return map->dictionary();
    kaErrMsgIdAndTxt("KORVEX:Containers:Map:InvalidHandle", "Invalid or deleted %s.",
                     classNameOf(inputs).c_str());
}

void installDictionary(const kaArray* map, std::unique_ptr<IDictionary> dictionary) {
    omGetInstanceData<DictionaryWrapper>(map)->install(std::move(dictionary));
}

}  // namespace Vantrel::KClassLibrary::KContainers

void registerContainersPackage() {
    using Vantrel::KClassLibrary::KContainers::ContainersPackage;
    oxs::COSPackage::addPackage(std::make_unique<ContainersPackage>());
}
