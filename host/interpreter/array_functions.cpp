// The host's functions that make arrays.
#include <algorithm>
#include <limits>

#include "interpreter/concatenation.h"
#include "interpreter/host_functions.h"
#include "interpreter/indexing.h"
#include "interpreter/numbers.h"
#include "interpreter/sparse.h"

namespace korvex::interpreter {
namespace {

constexpr std::size_t maxCatDimension = 1024;

[[noreturn]] void failSize() {
    kaSimpleErrMsgIdAndTxt("KORVEX:badSize",
                           "A size is a list of whole numbers, or a row that holds them.");
}

/// Negative sizes count as 0.
std::size_t sizeFrom(double number) {
    if (number != std::trunc(number)) failSize();
    return convertElement<std::size_t>(number);
}

/// `()`, `(n)` for a square, `(m, n, ...)` or `([m n ...])`.
Shape shapeFrom(Inputs inputs) {
    Shape shape;
    for (const kaArray* input : inputs) {
        const bool isList = inputs.size() == 1 && kaIsVector2D(input) && !kaIsEmpty(input);
        if (!kaIsPlain(input) || kaIsChar(input) || kaIsComplex(input)) failSize();
        if (!kaIsScalar(input) && !isList) failSize();
        const ArrayPtr sizes = kaFullDoubles(input);
        for (const double size : kaElements<double>(sizes)) shape.push_back(sizeFrom(size));
    }
    return shape.size() >= 2 ? shape : Shape(2, sizeAlong(shape, 0));
}

/// Takes the name of a class off the end of the inputs, if there is one.
ClassId takeClass(Inputs& inputs, bool (*isAllowed)(ClassId)) {
    if (inputs.empty() || !kaIsChar(inputs.back())) return ClassId::Double;
    const ClassId id = kaClassIdFromName(kaArrayToStdString(inputs.back()));
    if (!isAllowed(id)) kaErrMsg(HostMessage::InvalidOption);
    inputs = inputs.first(inputs.size() - 1);
    return id;
}

ArrayPtr filled(Inputs sizes, ClassId id, double value) {
    if (value == 0) return ArrayPtr(kaCreateNumericArray(shapeFrom(sizes), id));
    return tabulate(shapeFrom(sizes), id, [&](std::size_t) { return value; });
}

ArrayPtr filledNumeric(Inputs inputs, bool (*isAllowed)(ClassId), double value) {
    const ClassId id = takeClass(inputs, isAllowed);
    return filled(inputs, id, value);
}

ArrayPtr zeros(Inputs inputs) {
    return filledNumeric(inputs, isNumericClass, 0);
}
ArrayPtr ones(Inputs inputs) {
    return filledNumeric(inputs, isNumericClass, 1);
}
ArrayPtr infinities(Inputs inputs) {
    return filledNumeric(inputs, isFloatClass, INFINITY);
}
ArrayPtr notNumbers(Inputs inputs) {
    return filledNumeric(inputs, isFloatClass, NAN);
}

template <bool truth>
ArrayPtr truths(Inputs inputs) {
    if (inputs.empty()) return ArrayPtr(kaCreateLogicalScalar(truth));
    return filled(inputs, ClassId::Logical, truth);
}

ArrayPtr cell(Inputs inputs) {
    return ArrayPtr(inputs.empty() ? kaCreateCellMatrix(0, 0)
                                   : kaCreateCellArray(shapeFrom(inputs)));
}

/// Values that are cells give the struct array their size, and an element each.
ArrayPtr makeStruct(Inputs inputs) {
    if (inputs.size() == 1 && kaIsStruct(inputs[0])) return Value::share(inputs[0]);
    if (inputs.size() == 1 && isEmptyMatrix(inputs[0])) {
        return ArrayPtr(kaCreateStructMatrix(0, 0, {}));
    }
    if (inputs.size() % 2 != 0) {
        kaSimpleErrMsgIdAndTxt("KORVEX:struct:unpairedInput", "Each field name needs a value.");
    }
    const kaArray* model = nullptr;
    for (std::size_t i = 1; i < inputs.size(); i += 2) {
        if (!kaIsCell(inputs[i]) || kaIsScalar(inputs[i])) continue;
        if (model && !kaHaveSameDimensions(model, inputs[i])) {
            kaSimpleErrMsgIdAndTxt("KORVEX:sizeMismatch",
                                   "The cells that fill a struct array must have one size.");
        }
        model = inputs[i];
    }
    ArrayPtr result(kaCreateStructArray(model ? shapeOf(model) : Shape{1, 1}, {}));
    for (; !inputs.empty(); inputs = inputs.subspan(2)) {
        const std::string name = fieldNameFrom(inputs[0]);
        checkFieldName(name);
        const std::size_t field = kaAddFieldToStruct(result.get(), name);
        for (std::size_t i = 0; i < kaGetNumberOfElements(result); ++i) {
            const kaArray* value = inputs[1];
            if (kaIsCell(value)) value = kaOrEmpty(kaGetCell(value, kaIsScalar(value) ? 0 : i));
            kaSetFieldByNumber(result.get(), i, field, kaCreateSharedDataCopy(value));
        }
    }
    return result;
}

/// One of the sizes may be [], and is then worked out.
ArrayPtr reshape(Inputs inputs) {
    const std::size_t count = kaGetNumberOfElements(inputs[0]);
    std::vector<const kaArray*> sizes(inputs.begin() + 1, inputs.end());
    if (sizes.size() == 1 && kaGetNumberOfElements(sizes[0]) < 2) failSize();
    const ArrayPtr one(kaCreateDoubleScalar(1));
    const auto open = std::ranges::find_if(sizes, isEmptyMatrix);
    if (open != sizes.end()) *open = one;
    Shape shape = shapeFrom(sizes);
    if (open != sizes.end()) {
        shape[static_cast<std::size_t>(open - sizes.begin())] =
            count / std::max<std::size_t>(productOf(shape), 1);
    }
    if (productOf(shape) != count) {
        kaErrMsgIdAndTxt("KORVEX:sizeMismatch", "%zu elements do not make a %s array.", count,
                         sizeText(shape).c_str());
    }
    return reshaped(inputs[0], shape);
}

/// `sparse(rows, columns, values)`, which a size may follow. A scalar serves for every entry.
ArrayPtr sparseFromLists(Inputs inputs) {
    const Positions rows = positionsIn(inputs[0]);
    const Positions columns = positionsIn(inputs[1]);
    const ArrayPtr values = kaFullDoubles(inputs[2]);
    std::size_t count = 1;
    for (const std::size_t length : {rows.size(), columns.size(), kaGetNumberOfElements(values)}) {
        if (length == 1) continue;
        if (count != 1 && count != length) {
            kaSimpleErrMsgIdAndTxt("KORVEX:sizeMismatch", "The lists must have one length.");
        }
        count = length;
    }
    const Shape reach{reachOf(rows), reachOf(columns)};
    const Shape shape = inputs.size() > 3 ? shapeFrom(inputs.subspan(3)) : reach;
    if (reach[0] > shape[0] || reach[1] > shape[1]) {
        kaErrMsgIdAndTxt("KORVEX:indexOutOfRange", "An index is beyond the %s array.",
                         sizeText(shape).c_str());
    }
    const Numbers<Complex> numbers(values);
    Entries entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        entries[i] = {columns[i % columns.size()] * shape[0] + rows[i % rows.size()], numbers[i]};
    }
    return createSparse(shape, kaIsLogical(inputs[2]) ? ClassId::Logical : ClassId::Double,
                        std::move(entries));
}

ArrayPtr sparse(Inputs inputs) {
    if (inputs.size() > 2) return sparseFromLists(inputs);
    if (inputs.size() == 2) return createSparse(shapeFrom(inputs), ClassId::Double, {});
    return ArrayPtr(kaCreateSparseCopy(inputs[0]));
}

template <ComplexPart part>
ArrayPtr partOf(Inputs inputs) {
    const ClassId id = arithmeticClass(kaGetClassID(inputs[0]), ClassId::Double);
    ArrayPtr numbers(kaMustBe(inputs[0], id));
    const Dimensions shape = kaGetDimensions(numbers);
    if (kaIsSparse(numbers)) {
        Entries entries = entriesOf(numbers);
        for (Entry& entry : entries) {
            entry.value = part == ComplexPart::Real ? entry.value.real() : entry.value.imag();
        }
        return createSparse(shape, id, std::move(entries));
    }
    ArrayPtr result(kaCreateNumericArray(shape, id));
    std::ranges::copy(kaGetData(numbers, id, part), kaGetWritableData(result.get(), id).begin());
    return result;
}

template <std::size_t axis>
ArrayPtr join(Inputs inputs) {
    return concatenate(axis, inputs);
}

ArrayPtr cat(Inputs inputs) {
    const std::size_t axis = axisFrom(inputs[0]);
    if (axis >= maxCatDimension) kaErrMsg(HostMessage::OutOfRange);
    return concatenate(axis, inputs.subspan(1));
}

}  // namespace

void addArrayFunctions() {
    using dispatcher::addBuiltin;
    addBuiltin("zeros", gateway<zeros, 0, anyNumber>);
    addBuiltin("ones", gateway<ones, 0, anyNumber>);
    addBuiltin("Inf", gateway<infinities, 0, anyNumber>);
    addBuiltin("NaN", gateway<notNumbers, 0, anyNumber>);
    addBuiltin("true", gateway<truths<true>, 0, anyNumber>);
    addBuiltin("false", gateway<truths<false>, 0, anyNumber>);
    addBuiltin("cell", gateway<cell, 0, anyNumber>);
    addBuiltin("struct", gateway<makeStruct, 0, anyNumber>);
    addBuiltin("reshape", gateway<reshape, 2, anyNumber>);
    addBuiltin("sparse", gateway<sparse, 1, 5>);
    addBuiltin("real", gateway<partOf<ComplexPart::Real>, 1>);
    addBuiltin("imag", gateway<partOf<ComplexPart::Imaginary>, 1>);
    addBuiltin("horzcat", gateway<join<Axis::horizontal>, 0, anyNumber>);
    addBuiltin("vertcat", gateway<join<Axis::vertical>, 0, anyNumber>);
    addBuiltin("cat", gateway<cat, 1, anyNumber>);
}

}  // namespace korvex::interpreter
