// Reading parts of values.
#include "interpreter/indexing.h"

#include <numeric>

#include "interpreter/arrays.h"
#include "interpreter/calls.h"
#include "interpreter/objects.h"
#include "interpreter/subscripts.h"

namespace korvex::interpreter {
namespace {

std::size_t fieldNumber(const kaArray* record, const Level& level) {
    if (!kaIsStruct(record)) failIndexing(record, level);
    const auto number = kaGetFieldNumber(record, level.field);
    if (!number) {
        kaErrMsgIdAndTxt("KORVEX:nonExistentField", "There is no field '%s'.", level.field.c_str());
    }
    return *number;
}

// Tries the cheap answers first: no subscripts share the whole array, one existing element is
// gathered alone, and a lone ':' makes a column, so that a 2-by-3 array read as `a(:)` is 6-by-1.
// The rest goes through `selectToRead`, which gives the positions and the shape of the answer.
ArrayPtr elementsOf(const kaArray* array, const Values& subscripts) {
    if (subscripts.empty()) return Value::share(array);
    if (const auto position = existingPosition(array, subscripts)) {
        return gather(array, {&*position, 1}, {1, 1});
    }
    if (subscripts.size() == 1 && isColon(subscripts[0])) {
        return reshaped(array, {kaGetNumberOfElements(array), 1});
    }
    const Selection selection = selectToRead(array, subscripts);
    return gather(array, selection.positions, selection.shape);
}

// One level can append several values or none: `c{:}` on three cells appends three, and an empty
// selection appends nothing.
void appendCells(const Value& cell, const Level& level, Values& results) {
    if (!kaIsCell(cell)) failIndexing(cell, level);
    if (const auto position = existingPosition(cell, level.subscripts)) {
        return results.push_back(cell.part(kaGetCell(cell, *position)));
    }
    for (const std::size_t position : selectToRead(cell, level.subscripts).positions) {
        results.push_back(cell.part(kaGetCell(cell, position)));
    }
}

/// Applies the first level of a path, or several, and returns how many.
std::size_t indexOnce(const Value& base, Path path, int outputCount, Values& results) {
    if (kaIsObject(base)) return indexObject(base, path, outputCount, results);
    const Level& level = path[0];
    if (level.kind == NodeKind::Braces) {
        appendCells(base, level, results);
    } else if (level.kind == NodeKind::Field) {
        // The field is looked up once, before the loop, so an unknown name fails even on a struct
        // array without elements. A 1-by-3 struct array then appends three values.
        const std::size_t field = fieldNumber(base, level);
        for (std::size_t i = 0, count = kaGetNumberOfElements(base); i < count; ++i) {
            results.push_back(base.part(kaGetFieldByNumber(base, i, field)));
        }
    } else if (kaIsFunctionHandle(base)) {
        ArgumentList arguments(level.subscripts);
        const Inputs inputs = arguments;
        // The caller's count of outputs belongs to a call that ends the path. An earlier call is
        // asked for one value, to which the next level applies.
        collectOutputs(path.size() == 1 ? outputCount : 1, results, [&](Outputs outputs) {
            kaGetFunctionHandle(base).invoke(outputs.count, outputs.arrays,
                                             static_cast<int>(inputs.size()), inputs.data());
        });
    } else {
        // `s(i).f` needs no struct of its own for `s(i)`.
        const bool fieldFollows = path.size() > 1 && path[1].kind == NodeKind::Field;
        // For `s(2).f` both levels are done here, and the 2 returned tells `index` to skip both.
        // If the subscripts do not give one existing position, the level goes to `elementsOf` and
        // the field waits for the next round.
        if (const auto i = fieldFollows ? existingPosition(base, level.subscripts) : std::nullopt) {
            results.push_back(base.part(kaGetFieldByNumber(base, *i, fieldNumber(base, path[1]))));
            return 2;
        }
        results.push_back(elementsOf(base, level.subscripts));
    }
    return 1;
}

void checkOneValue(std::size_t count) {
    if (count == 1) return;
    kaErrMsgIdAndTxt("KORVEX:notOneValue", "One value is needed here, but there are %zu.", count);
}

}  // namespace

void index(Value base, Path path, int outputCount, Values& results) {
    if (path.empty()) return results.push_back(std::move(base));
    // The list may already hold values of the caller, so the check below counts just what this
    // path added.
    const std::size_t earlier = results.size();
    // Each round appends its values, and while levels remain, the one value comes off the list
    // again as the next base. So `c{1}.f` leaves just the field's values, and `c{:}.f` on three
    // cells fails at the check.
    while (!(path = path.subspan(indexOnce(base, path, outputCount, results))).empty()) {
        checkOneValue(results.size() - earlier);
        base = std::move(results.back());
        results.pop_back();
    }
}

// Elements are stored column by column. With 2 rows, column 4 (from 0) starts at position 8 and
// takes 8 and 9. A scalar is its own column, whatever the number.
ArrayPtr columnOf(const kaArray* array, std::size_t column) {
    if (kaIsScalar(array)) return Value::share(array);
    Positions positions(kaGetM(array));
    std::iota(positions.begin(), positions.end(), column * positions.size());
    return gather(array, positions, {positions.size(), 1});
}

// Takes the list by value so that its element can be moved out. The check comes first, because an
// empty list has no element 0.
Value onlyValue(Values values) {
    checkOneValue(values.size());
    return std::move(values[0]);
}

std::string fieldNameFrom(const kaArray* value) {
    if (!kaIsCharVector(value)) {
        kaSimpleErrMsgIdAndTxt("KORVEX:badFieldName", "The name of a field must be a text.");
    }
    return kaArrayToStdString(value);
}

void checkFieldName(const std::string& name) {
    if (syntax::isName(name)) return;
    kaErrMsgIdAndTxt("KORVEX:badFieldName", "'%s' is not a valid field name.", name.c_str());
}

void failIndexing(const kaArray* array, const Level& level) {
    const std::string className = kaGetClassName(array);
    if (level.kind == NodeKind::Field) {
        kaErrMsgIdAndTxt("KORVEX:badIndexing", "A value of class %s has no fields, such as '%s'.",
                         className.c_str(), level.field.c_str());
    }
    kaErrMsgIdAndTxt("KORVEX:badIndexing", "'%s' does not apply to a value of class %s here.",
                     level.kind == NodeKind::Braces ? "{}" : "()", className.c_str());
}

}  // namespace korvex::interpreter
