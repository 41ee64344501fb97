// What a Map does where an array would be concatenated, or asked for its `end`.
#include <cmath>

#include "containers/map_class.h"

namespace Vantrel::KClassLibrary::KContainers {
namespace {

struct DictionaryHorzcatMI final : DictionaryInvisibleMI {
    explicit DictionaryHorzcatMI(const oxs::COSClass& owner)
        : DictionaryInvisibleMI(owner, "horzcat",
                                Signature().input(mapType).moreInputs().output(mapType)) {}

    void invoke(OutputSlots, InputSlots inputs) const override {
        kaErrMsgIdAndTxt("KORVEX:Containers:Map:HorzcatNotSupported",
                         "Horizontal concatenation is not supported by a %s.",
                         classNameOf(inputs).c_str());
    }
};

/// A new Map with the types of the first. For a key that several have, the last value wins.
struct DictionaryVertcatMI final : DictionaryInvisibleMI {
    explicit DictionaryVertcatMI(const oxs::COSClass& owner)
        : DictionaryInvisibleMI(owner, "vertcat",
                                Signature().input(mapType).moreInputs().output(mapType)) {}

    void invoke(OutputSlots outputs, InputSlots inputs) const override {
        auto merged = dictionaryOfArgument(inputs).clone();
        for (std::size_t i = 1; i < inputs.size(); ++i) {
            dictionaryOfArgument(inputs, i).copyTo(*merged);
        }
        outputs[0] = owner().createObject().release();
        installDictionary(outputs[0], std::move(merged));
    }
};

struct DictionaryCatMI final : DictionaryInvisibleMI {
    explicit DictionaryCatMI(const oxs::COSClass& owner)
        : DictionaryInvisibleMI(
              owner, "cat",
              Signature().input("double scalar").input(mapType).moreInputs().output(mapType)) {}

    bool isFirstArgDispatch() const override { return false; }

    void invoke(OutputSlots outputs, InputSlots inputs) const override {
        const double dimension = std::trunc(inputs.number(0));
        const InputSlots maps = inputs.subspan(1);
        if (dimension != 1 && dimension != 2) {
            kaErrMsgIdAndTxt("KORVEX:Containers:Map:NDCatNotSupported",
                             "Concatenation in dimension %s is not supported by a %s.",
                             wholeNumberText(dimension).c_str(), classNameOf(maps).c_str());
        }
        const oxs::COSMethods methods = owner().findMethods(dimension == 1 ? "vertcat" : "horzcat");
        if (methods.empty()) {
            kaErrMsgIdAndTxt("KORVEX:Containers:Map:MethodNotFound",
                             "Concatenation method not found.");
        }
        methods.front()->invoke(outputs, maps);
    }

    static std::string wholeNumberText(double number) {
        if (std::isnan(number)) return "NaN";
        if (std::isinf(number)) return number < 0 ? "-Inf" : "Inf";
        return number == 0 ? "0" : utSprintf("%.15g", number);
    }
};

struct DictionaryEndMI final : DictionaryInvisibleMI {
    explicit DictionaryEndMI(const oxs::COSClass& owner)
        : DictionaryInvisibleMI(owner, "end",
                                Signature()
                                    .input(mapType)
                                    .input("double scalar")
                                    .input("double scalar")
                                    .output(mapType)) {}

    void invoke(OutputSlots, InputSlots inputs) const override {
        kaErrMsgIdAndTxt("KORVEX:Containers:Map:EndIndexingNotSupported",
                         "Indexing using 'end' is not supported by a %s.",
                         classNameOf(inputs).c_str());
    }
};

}  // namespace

void addConcatenationMethods(oxs::COSClass& map) {
    addMethods<DictionaryHorzcatMI, DictionaryVertcatMI, DictionaryCatMI, DictionaryEndMI>(map);
}

}  // namespace Vantrel::KClassLibrary::KContainers
