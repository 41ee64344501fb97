// The Map's methods remove, isKey, keys, values, size and length.
#include <algorithm>
#include <array>

#include "containers/conversions.h"
#include "containers/map_class.h"

namespace Vantrel::KClassLibrary::KContainers {
namespace {

/// Calls `visit(index, key)` for every element of a cell, or once for anything else.
void forEachKey(const kaArray* keys, auto visit) {
    // Text counts as one key, so 'abc' is visited whole and not by character. An empty cell causes
    // no visit at all: remove then removes nothing, and isKey returns an empty array.
    if (!kaIsCell(keys)) return visit(0, keys);
    const std::size_t count = kaGetNumberOfElements(keys);
    for (std::size_t i = 0; i < count; ++i) {
        // An interrupt leaves the loop between two keys, and what was done for earlier keys stays
        // done.
        utLongjmpIfInterruptPending();
        visit(i, cellElementOrEmpty(keys, i));
    }
}

double countOf(InputSlots inputs) {
    return static_cast<double>(dictionaryOfArgument(inputs).size());
}

// Changes the dictionary in place and returns a shared copy of the Map it was given.
struct DictionaryRemoveMI final : DictionaryBaseMI {
    explicit DictionaryRemoveMI(const oxs::COSClass& owner)
        : DictionaryBaseMI(owner, "remove",
                           Signature().input(mapType).input("any").output(mapType)) {}

    void invoke(OutputSlots outputs, InputSlots inputs) const override {
        IDictionary& dictionary = dictionaryOfArgument(inputs);
        // First, so that running out of memory leaves the Map as it was.
        outputs[0] = kaCreateSharedDataCopy(inputs[0]);
        // Keys are removed one by one, with no way back: if the third of five raises an error, the
        // first two are already gone. A key listed twice is passed to remove() twice.
        forEachKey(inputs[1], [&](std::size_t, const kaArray* key) { dictionary.remove(key); });
    }
};

struct DictionaryIsKeyMI final : DictionaryBaseMI {
    explicit DictionaryIsKeyMI(const oxs::COSClass& owner)
        : DictionaryBaseMI(owner, "isKey",
                           Signature().input(mapType).input("any").output("logical")) {}

    void invoke(OutputSlots outputs, InputSlots inputs) const override {
        const IDictionary& dictionary = dictionaryOfArgument(inputs);
        const kaArray* keys = inputs[1];
        // The result has the shape of the cell, so a 2x3 cell of keys gives a 2x3 logical array.
        // Any other input is a single key and gives a scalar.
        outputs[0] = kaIsCell(keys) ? kaCreateLogicalArray(kaGetDimensions(keys))
                                    : kaCreateLogicalScalar(false);
        // The elements can be fetched only once outputs[0] is set. Both shapes have room for the
        // indices that forEachKey passes: the cell's own, or just 0.
        const auto found = kaWritableElements<bool>(outputs[0]);
        forEachKey(keys,
                   [&](std::size_t i, const kaArray* key) { found[i] = dictionary.isKey(key); });
    }
};

struct DictionaryKeysMI final : DictionaryBaseMI {
    explicit DictionaryKeysMI(const oxs::COSClass& owner)
        : DictionaryBaseMI(owner, "keys", Signature().input(mapType).output("cell")) {}

    void invoke(OutputSlots outputs, InputSlots inputs) const override {
        outputs[0] = dictionaryOfArgument(inputs).keys();
    }
};

struct DictionaryValuesMI final : DictionaryBaseMI {
    explicit DictionaryValuesMI(const oxs::COSClass& owner)
        : DictionaryBaseMI(owner, "values",
                           Signature().input(mapType).optional(1).input("cell").output("cell")) {}

    void invoke(OutputSlots outputs, InputSlots inputs) const override {
        const IDictionary& dictionary = dictionaryOfArgument(inputs);
        // With the Map alone, all values are returned as the dictionary lists them. With a cell of
        // keys, the result follows that cell in shape and order, so {'b','a'} gives the value of
        // 'b' first.
        if (inputs.size() == 1) {
            outputs[0] = dictionary.values();
            return;
        }
        outputs[0] = kaCreateCellArray(kaGetDimensions(inputs[1]));
        forEachKey(inputs[1], [&](std::size_t i, const kaArray* key) {
            // The value that at() returns passes into the cell, which owns it from then on. Asking
            // for the same key twice calls at() twice, once for each element.
            kaSetCell(outputs[0], i, dictionary.at(key));
        });
    }
};

/// A Map has the size of a column of its entries.
struct DictionarySizeMI final : DictionaryBaseMI {
    explicit DictionarySizeMI(const oxs::COSClass& owner)
        : DictionaryBaseMI(owner, "size",
                           Signature()
                               .input(mapType)
                               .optional(1)
                               .input("double scalar")
                               .output("double")
                               .moreOutputs()) {}

    void invoke(OutputSlots outputs, InputSlots inputs) const override {
        const double count = countOf(inputs);
        // size(m,1) is the number of entries, and every other dimension number gives 1. For 5
        // entries, size(m,1) is 5 and size(m,2) is 1.
        if (inputs.size() == 2) {
            outputs[0] = kaCreateDoubleScalar(inputs.number(1) == 1 ? count : 1);
        } else if (outputs.size() == 1) {
            // One output gets both sizes in a row: [5 1] for 5 entries, and [0 1] for an empty
            // Map.
            outputs[0] = kaCreateDoubleMatrix(1, 2);
            std::ranges::copy(std::array{count, 1.0},
                              kaWritableElements<double>(outputs[0]).begin());
        } else {
            outputs[0] = kaCreateDoubleScalar(count);
            // With several outputs each gets one dimension, so [r,c,p] = size(m) gives 5, 1 and 1.
            // The loop variable is a reference because it has to write to the slots themselves.
            for (kaArray*& output : outputs.subspan(1)) output = kaCreateDoubleScalar(1);
        }
    }
};

struct DictionaryLengthMI final : DictionaryBaseMI {
    explicit DictionaryLengthMI(const oxs::COSClass& owner)
        : DictionaryBaseMI(owner, "length", Signature().input(mapType).output("double scalar")) {}

    void invoke(OutputSlots outputs, InputSlots inputs) const override {
        // This is the same number as size(m,1), and 0 for an empty Map.
        outputs[0] = kaCreateDoubleScalar(countOf(inputs));
    }
};

}  // namespace

void addQueryMethods(oxs::COSClass& map) {
    addMethods<DictionaryRemoveMI, DictionaryIsKeyMI, DictionaryKeysMI, DictionaryValuesMI,
               DictionarySizeMI, DictionaryLengthMI>(map);
}

}  // namespace Vantrel::KClassLibrary::KContainers
