// The host's functions that measure, compare and add up values.
#include <algorithm>

#include "interpreter/handles.h"
#include "interpreter/host_functions.h"
#include "interpreter/numbers.h"
#include "interpreter/objects.h"
#include "interpreter/operators.h"
#include "interpreter/sparse.h"

namespace korvex::interpreter {
namespace {

void size(Inputs inputs, Outputs outputs) {
    const Dimensions dims = kaGetDimensions(inputs[0]);
    const auto count = static_cast<std::size_t>(outputs.count);
    const auto scalar = [](std::size_t n) { return kaCreateDoubleScalar(static_cast<double>(n)); };
    if (inputs.size() == 2) {
        if (count > 1) kaErrMsg(HostMessage::TooManyOutputs);
        outputs.arrays[0] = scalar(sizeAlong(dims, axisFrom(inputs[1])));
    } else if (count > 1) {
        for (std::size_t i = 0; i < count; ++i) {
            outputs.arrays[i] = scalar(extentOf(dims, i, count));
        }
    } else {
        outputs.arrays[0] = kaCreateDoubleMatrix(1, dims.size());
        std::ranges::copy(dims, kaWritableElements<double>(outputs.arrays[0]).begin());
    }
}

template <auto query>
auto ask(Inputs inputs) {
    return query(inputs[0]);
}

std::size_t numel(Inputs inputs) {
    const kaArray* value = inputs[0];
    return kaIsObject(value) ? elementCountOfObject(value) : kaGetNumberOfElements(value);
}

bool isempty(Inputs inputs) {
    return numel(inputs) == 0;
}

std::size_t length(Inputs inputs) {
    return kaGetLength(inputs[0]);
}

bool isa(Inputs inputs) {
    return kaIsA(inputs[0], kaArrayToStdString(inputs[1]));
}

ArrayPtr className(Inputs inputs) {
    return ArrayPtr(kaCreateString(kaGetClassName(inputs[0])));
}

ArrayPtr fieldnames(Inputs inputs) {
    if (!kaIsStruct(inputs[0])) {
        kaErrMsgIdAndTxt("KORVEX:fieldnames:notAStruct", "A value of class %s has no fields.",
                         kaGetClassName(inputs[0]).c_str());
    }
    const auto& names = kaGetFieldNames(inputs[0]);
    ArrayPtr result(kaCreateCellMatrix(names.size(), 1));
    for (std::size_t i = 0; i < names.size(); ++i) {
        kaSetCell(result.get(), i, kaCreateString(names[i]));
    }
    return result;
}

bool areEqual(const kaArray* a, const kaArray* b);

bool areEqualStructs(const kaArray* a, const kaArray* b) {
    const auto& names = kaGetFieldNames(a);
    if (names.size() != kaGetNumberOfFields(b)) return false;
    for (std::size_t field = 0; field < names.size(); ++field) {
        const auto other = kaGetFieldNumber(b, names[field]);
        if (!other) return false;
        for (std::size_t i = 0; i < kaGetNumberOfElements(a); ++i) {
            if (!areEqual(kaGetFieldByNumber(a, i, field), kaGetFieldByNumber(b, i, *other))) {
                return false;
            }
        }
    }
    return true;
}

/// Either may be an unset element.
bool areEqual(const kaArray* a, const kaArray* b) {
    checkStackRoom();
    utLongjmpIfInterruptPending();
    a = kaOrEmpty(a);
    b = kaOrEmpty(b);
    if (!kaHaveSameDimensions(a, b)) return false;
    if (kaIsPlain(a) && kaIsPlain(b)) {
        const ArrayPtr differences = applyBinary(syntax::TokenKind::NotEqual, a, b);
        return std::ranges::none_of(kaElements<bool>(differences), std::identity());
    }
    if (kaGetClassID(a) != kaGetClassID(b)) return false;
    if (kaIsCell(a)) return std::ranges::equal(kaGetCells(a), kaGetCells(b), areEqual);
    if (kaIsStruct(a)) return areEqualStructs(a, b);
    return kaIsObject(a) ? &kaGetObject(a) == &kaGetObject(b) : areEqualHandles(a, b);
}

bool isequal(Inputs inputs) {
    return std::ranges::all_of(inputs.subspan(1),
                               [&](const kaArray* other) { return areEqual(inputs[0], other); });
}

/// The lines of an array along one axis: that given, or the first whose size is not 1.
struct Lines {
    explicit Lines(Inputs inputs) : shape(shapeOf(inputs[0])) {
        if (!kaIsPlain(inputs[0])) {
            kaErrMsgIdAndTxt("KORVEX:badOperand", "A value of class %s holds no numbers.",
                             kaGetClassName(inputs[0]).c_str());
        }
        // [] is taken as one line without elements, so that its sum is 0.
        if (inputs.size() == 1 && shape == Shape{0, 0}) shape[1] = 1;
        std::size_t axis = 0;
        while (axis < shape.size() && shape[axis] == 1) ++axis;
        if (inputs.size() == 2) axis = axisFrom(inputs[1]);
        if (axis >= shape.size()) return;
        length = std::exchange(shape[axis], 1);
        stride = productOf(std::span(shape).first(axis));
    }

    /// The line that an element of the array lies in.
    std::size_t of(std::size_t position) const {
        return position / (stride * length) * stride + position % stride;
    }

    Shape shape;  ///< Of a result with one element for each line.
    std::size_t length = 1;
    std::size_t stride = 1;
};

ArrayPtr sumAlong(const Lines& lines, const kaArray* array) {
    if (kaIsSparse(array)) {
        Entries entries = entriesOf(array);
        for (Entry& entry : entries) entry.position = lines.of(entry.position);
        return createSparse(lines.shape, ClassId::Double, std::move(entries));
    }
    const ClassId id = arithmeticClass(kaGetClassID(array), ClassId::Double);
    return visitNumberType(array, array, [&]<class T>(T) {
        const Numbers<T> numbers(array);
        return tabulate(lines.shape, id, [&](std::size_t line) {
            const std::size_t first =
                line / lines.stride * lines.stride * lines.length + line % lines.stride;
            T total{};
            for (std::size_t i = 0; i < lines.length; ++i) {
                total += numbers[first + i * lines.stride];
            }
            return total;
        });
    });
}

ArrayPtr sum(Inputs inputs) {
    return sumAlong(Lines(inputs), inputs[0]);
}

/// Both count the elements of each line that are not zero.
template <bool needsAll>
ArrayPtr quantify(Inputs inputs) {
    using enum syntax::TokenKind;
    const Lines lines(inputs);
    const ArrayPtr zero(kaCreateDoubleScalar(0));
    const ArrayPtr needed(kaCreateDoubleScalar(needsAll ? static_cast<double>(lines.length) : 1));
    return applyBinary(GreaterEqual, sumAlong(lines, applyBinary(NotEqual, inputs[0], zero)),
                       needed);
}

}  // namespace

void addQueryFunctions() {
    using dispatcher::addBuiltin;
    addBuiltin("size", gateway<size, 1, 2>);
    addBuiltin("numel", gateway<numel, 1>);
    addBuiltin("ndims", gateway<ask<kaGetNumberOfDimensions>, 1>);
    addBuiltin("length", gateway<length, 1>);
    addBuiltin("isempty", gateway<isempty, 1>);
    addBuiltin("isnumeric", gateway<ask<kaIsNumeric>, 1>);
    addBuiltin("isa", gateway<isa, 2>);
    addBuiltin("class", gateway<className, 1>);
    addBuiltin("fieldnames", gateway<fieldnames, 1>);
    addBuiltin("isequal", gateway<isequal, 2, anyNumber>);
    addBuiltin("sum", gateway<sum, 1, 2>);
    addBuiltin("all", gateway<quantify<true>, 1, 2>);
    addBuiltin("any", gateway<quantify<false>, 1, 2>);
}

}  // namespace korvex::interpreter
