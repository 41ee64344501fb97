/*
 * Works out which dictionary a new Map needs from the classes of its keys and values, and fills a
 * dictionary pair by pair. Keys are folded into one class, where differing numeric classes meet in
 * double. Values must share their exact class, or else count as having none, which is an error
 * only if uniform values were asked for. The two classes then select the dictionary. Creating it
 * inserts nothing: insertPairs is a separate step, which expects both of its inputs as cells.
 */
#include "containers/type_inference.h"

#include "containers/conversions.h"

namespace Vantrel::KClassLibrary::KContainers {
namespace {

/// Stands for keys or values that share no class.
constexpr ClassId noClass = ClassId::Unknown;

constexpr char notUniformText[] =
    "When 'UniformValues' is true, values must be all character arrays or all scalars of matching "
    "type.";

// Logical is counted in, so that the keys true and 2 unify to double and do not end up without a
// class.
bool isNumericClassId(ClassId id) {
    return isNumericClass(id) || id == ClassId::Logical;
}

bool is64BitInteger(ClassId id) {
    return id == ClassId::Int64 || id == ClassId::Uint64;
}

/// The class of a text, a cell or a real scalar.
ClassId classOfArgument(const kaArray* array) {
    // Text and cells qualify at any size, everything else only as a scalar. So 'abc' is Char and 5
    // is Double, while [1 2] and 3+4i have no class.
    const bool hasClass =
        kaIsChar(array) || kaIsCell(array) || (kaIsScalar(array) && !kaIsComplex(array));
    return hasClass ? kaGetClassID(array) : noClass;
}

ClassId classOfElement(const kaArray* cell, std::size_t index) {
    return classOfArgument(cellElementOrEmpty(cell, index));
}

/// The class that can hold both; notes when that takes 64-bit integers to double.
ClassId unifyValueClass(ClassId a, ClassId b, bool& converts64BitInt) {
    // Equal classes return first, so int64 keys alone stay int64 and set no flag. Of differing
    // classes, int8 with int64 gives double and sets the flag, and text with a number gives
    // noClass, which no later element can undo.
    if (a == b) return a;
    if (!isNumericClassId(a) || !isNumericClassId(b)) return noClass;
    if (is64BitInteger(a) || is64BitInteger(b)) converts64BitInt = true;
    return ClassId::Double;
}

ClassId inferKeyClass(const kaArray* keys) {
    // This rejects both '' and {}, and so guarantees the element 0 that the fold below starts
    // from.
    if (kaIsEmpty(keys)) {
        kaErrMsgIdAndTxt("KORVEX:Containers:Map:EmptyKey",
                         "Empty keys are not allowed in this container.");
    }
    if (!kaIsCell(keys)) return classOfArgument(keys);

    ClassId keyClass = classOfElement(keys, 0);
    bool converts64BitInt = false;
    for (std::size_t i = 1; i < kaGetNumberOfElements(keys); ++i) {
        keyClass = unifyValueClass(classOfElement(keys, i), keyClass, converts64BitInt);
    }
    // The flag alone is not enough. {int64(1), 2} ends as double and warns, but {int64(1), 2, 'a'}
    // sets the flag and then ends as noClass, where nothing is converted to double.
    if (converts64BitInt && keyClass == ClassId::Double) {
        kaWarningMsgIdAndTxt("KORVEX:Containes:map:Convert64BitIntToDouble",
                             "One or more of the input arrays will be converted from a 64 bit "
                             "integer to double.  This may result in a loss of precision.");
    }
    return keyClass;
}

ClassId inferValueClass(const kaArray* values, bool mustBeUniform) {
    if (kaIsEmpty(values)) {
        kaErrMsgIdAndTxt("KORVEX:Containers:Map:EmptyValues",
                         "When keys are specified, values must also be specified.");
    }
    // A value outside a cell is classed as a whole. In a cell, classes must match exactly and are
    // not unified as for keys: {1, int8(2)} gives noClass, or an error if uniform values are
    // required.
    ClassId valueClass = classOfArgument(values);
    if (valueClass == ClassId::Cell) {
        valueClass = classOfElement(values, 0);
        for (std::size_t i = 1; i < kaGetNumberOfElements(values); ++i) {
            if (classOfElement(values, i) == valueClass) continue;
            if (!mustBeUniform) return noClass;
            kaErrMsgIdAndTxt("KORVEX:Containers:Map:UniformMismatch", notUniformText);
        }
    }
    // Elements can agree and still be unfit: {[1 2], [3 4]} passes the loop with noClass
    // throughout, and a cell of cells passes as Cell. Both are errors only when uniformity is
    // required.
    if (mustBeUniform && (valueClass == noClass || valueClass == ClassId::Cell)) {
        kaErrMsgIdAndTxt("KORVEX:Containers:Map:UniformNonScalar", notUniformText);
    }
    return valueClass;
}

struct InferredClasses {
    ClassId keyClass;
    ClassId valueClass;
};

InferredClasses parseMapArguments(MapConstructorArgs inputs) {
    const ClassId keyClass = inferKeyClass(inputs[0]);
    // There are three outcomes. False skips the look at the values, including the test for empty
    // ones. True makes a mismatch an error. Unset, which does not compare equal to false, uses a
    // shared class if there is one.
    const std::optional<bool> uniform = uniformValuesParameter(inputs.subspan(2));
    if (uniform == false) return {keyClass, noClass};
    return {keyClass, inferValueClass(inputs[1], uniform == true)};
}

}  // namespace

std::optional<bool> uniformValuesParameter(oxs::InputSlots parameters) {
    if (parameters.empty()) return std::nullopt;
    // A name without a value, or anything after the pair, is an error, whereas a pair with an
    // unknown name is only warned about and then treated as if absent.
    if (parameters.size() != 2) {
        kaErrMsgIdAndTxt("KORVEX:Containers:Map:IncorrectNumberInputs",
                         "Incorrect number of inputs specified.");
    }
    const std::string name = parameters.text(0);
    if (utEqualsIgnoringCase(name, "UniformValues")) return parameters.truth(1);
    kaWarningMsgIdAndTxt("KORVEX:Containers:Map:InvalidParameterName",
                         "Unknown parameter name %s will be ignored.  Check documentation for list "
                         "of known parameters.",
                         name.c_str());
    return std::nullopt;
}

std::unique_ptr<IDictionary> createDictionary(MapConstructorArgs inputs) {
    const auto [keyClass, valueClass] = parseMapArguments(inputs);
    return createDictionary(keyClass, valueClass);
}

std::unique_ptr<IDictionary> createDefaultDictionary(bool uniformValues) {
    return createDictionary(ClassId::Char, uniformValues ? ClassId::Char : noClass);
}

void insertPairs(IDictionary& dictionary, const kaArray* keys, const kaArray* values) {
    const std::size_t count = kaGetNumberOfElements(keys);
    // Compared before the first insertion, so a mismatch leaves the dictionary untouched. An
    // interrupt or a failing insertion later on keeps the pairs already inserted.
    if (count != kaGetNumberOfElements(values)) {
        kaErrMsgIdAndTxt("KORVEX:Containers:Map:NumberKeysValuesMismatch",
                         "The number of keys and values must be the same.");
    }
    for (std::size_t i = 0; i < count; ++i) {
        utLongjmpIfInterruptPending();
        dictionary.insert(cellElementOrEmpty(keys, i), cellElementOrEmpty(values, i));
    }
}

}  // namespace Vantrel::KClassLibrary::KContainers
