/*
 * Carries out indexing and assignment on objects, whose classes may define what both mean. If the
 * class has a `subsref` or `subsasgn` method, the path is packed into a struct array with one
 * element per level and handed to it. Otherwise the first level must be a field, which names a
 * property or, when reading, a method tried before it. `levelsFromStruct` turns such a struct
 * array back into levels, using the same table of level types as the packing. Functions that read
 * return how many levels they used, so that the caller can go on with the rest.
 */
#include "interpreter/objects.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "interpreter/calls.h"
#include "oxs/invocation.h"

namespace korvex::interpreter {
namespace {

struct LevelType {
    NodeKind kind;
    std::string_view text;
};

constexpr LevelType levelTypes[] = {
    {NodeKind::Parens, "()"}, {NodeKind::Braces, "{}"}, {NodeKind::Field, "."}};

// Gives the "subs" of one level: `.name` becomes the text of the name, and `(1, ':')` a 1-by-2
// cell. The cell gets shared copies, because the level keeps its own subscripts.
ArrayPtr subscriptsOf(const Level& level) {
    if (level.kind == NodeKind::Field) return ArrayPtr(kaCreateString(level.field));
    ArrayPtr cell(kaCreateCellMatrix(1, level.subscripts.size()));
    for (std::size_t i = 0; i < level.subscripts.size(); ++i) {
        kaSetCell(cell.get(), i, kaCreateSharedDataCopy(level.subscripts[i]));
    }
    return cell;
}

ArrayPtr structFromPath(Path path) {
    // The order of these names fixes the field numbers used below: 0 is "type" and 1 is "subs".
    ArrayPtr description(kaCreateStructMatrix(1, path.size(), {"type", "subs"}));
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto* type = std::ranges::find(levelTypes, path[i].kind, &LevelType::kind);
        kaSetFieldByNumber(description.get(), i, 0, kaCreateString(type->text));
        kaSetFieldByNumber(description.get(), i, 1, subscriptsOf(path[i]).release());
    }
    return description;
}

dispatcher::FunctionPtr methodOf(const kaArray* object, std::string_view name) {
    const auto methods = dispatcher::findMethods(name, kaGetClassName(object));
    return methods.empty() ? nullptr : methods.front();
}

void callMethod(const dispatcher::FunctionPtr& method, Inputs inputs, int outputCount,
                Values& results) {
    collectOutputs(outputCount, results,
                   [&](Outputs outputs) { callFunction(method, 0, inputs, outputs); });
}

/// What the first input's method of that name answers; null when it has none.
ArrayPtr askMethod(std::string_view name, Inputs inputs) {
    const auto method = methodOf(inputs[0], name);
    if (!method) return nullptr;
    Values results;
    callMethod(method, inputs, 1, results);
    return std::move(results[0]).take();
}

}  // namespace

std::size_t indexObject(const Value& object, Path path, int outputCount, Values& results) {
    if (const auto subsref = methodOf(object, "subsref")) {
        // What follows `object(...)` applies to a value. A method could not answer for it when it
        // makes a list, as `object(key){:}` does, for it must be told the number of outputs.
        const std::size_t used = path[0].kind == NodeKind::Parens ? 1 : path.size();
        const ArrayPtr description = structFromPath(path.first(used));
        const kaArray* inputs[] = {object, description};
        // For `object(2).name` the method gets one level and is asked for one value, and `index`
        // applies `.name` to that. For `object.a.b` it gets both levels and the caller's count of
        // outputs.
        callMethod(subsref, inputs, used == path.size() ? outputCount : 1, results);
        return used;
    }
    if (path[0].kind != NodeKind::Field) failIndexing(object, path[0]);
    const auto method = methodOf(object, path[0].field);
    if (!method) {
        results.push_back(ArrayPtr(kaGetPropertyShared(object, path[0].field)));
        return 1;
    }
    std::vector<const kaArray*> inputs{object};
    // Parentheses right after a method's name hold its arguments: `object.scale(3)` calls it with
    // the object and 3 and uses two levels. `object.scale` passes the object alone and uses one.
    const std::size_t used = path.size() > 1 && path[1].kind == NodeKind::Parens ? 2 : 1;
    if (used == 2) {
        inputs.insert(inputs.end(), path[1].subscripts.begin(), path[1].subscripts.end());
    }
    callMethod(method, inputs, used == path.size() ? outputCount : 1, results);
    return used;
}

ArrayPtr assignToObject(const kaArray* object, Path path, ArrayPtr value) {
    // A method may run code that changes whatever holds the object.
    const ArrayPtr self = Value::share(object);
    if (const auto subsasgn = methodOf(self, "subsasgn")) {
        const ArrayPtr description = structFromPath(path);
        const kaArray* inputs[] = {self, description, value};
        Values results;
        callMethod(subsasgn, inputs, 1, results);
        return std::move(results[0]).take();
    }
    if (path[0].kind != NodeKind::Field) failIndexing(self, path[0]);
    // For `object.data(3) = 5` the property is read, the rest of the path is assigned inside it,
    // and the outcome is stored back as the whole property.
    if (path.size() > 1) {
        ArrayPtr property(kaGetPropertyShared(self, path[0].field));
        value = assign(property.get(), path.subspan(1), std::move(value));
        // A null from `assign` means that it changed the property in place, so the property itself
        // is what must be stored.
        if (!value) value = std::move(property);
    }
    oxs::setProperty(self, path[0].field, value);
    // The property was set on the object itself, so no other array has to take its place.
    return nullptr;
}

ArrayPtr lastIndexOfObject(const kaArray* object, std::size_t position, std::size_t count) {
    // Positions count from 0 here but from 1 in the language: in `x(1, end)` the method receives 2
    // as the place and 2 as the number of places.
    const ArrayPtr place(kaCreateDoubleScalar(static_cast<double>(position + 1)));
    const ArrayPtr places(kaCreateDoubleScalar(static_cast<double>(count)));
    const kaArray* inputs[] = {object, place, places};
    ArrayPtr last = askMethod("end", inputs);
    return last ? std::move(last) : ArrayPtr(kaCreateDoubleScalar(1));
}

std::size_t elementCountOfObject(const kaArray* object) {
    const ArrayPtr size = askMethod("size", {&object, 1});
    if (!size) return 1;
    // A `size` of [2 3 4] gives 24. The product starts at 1, so an empty answer counts as one
    // element. The answer is read as doubles.
    const auto dims = kaElements<double>(size);
    return convertElement<std::size_t>(
        std::reduce(dims.begin(), dims.end(), 1.0, std::multiplies()));
}

Levels levelsFromStruct(const kaArray* description) {
    const auto fail = [] {
        kaSimpleErrMsgIdAndTxt("KORVEX:badIndexing",
                               "Each level needs a 'type' of '()', '{}' or '.', and as its 'subs' "
                               "a cell of subscripts or the name of a field.");
    };
    if (!kaIsStruct(description)) fail();
    Levels levels;
    for (std::size_t i = 0; i < kaGetNumberOfElements(description); ++i) {
        const std::string text = kaArray2String(kaGetField(description, i, "type")).value_or("");
        const auto* type = std::ranges::find(levelTypes, text, &LevelType::text);
        const kaArray* subscripts = kaGetField(description, i, "subs");
        // Both fields are needed at each level, and the type must match a row of the table
        // exactly. An empty struct array passes and gives no levels.
        if (type == std::end(levelTypes) || !subscripts) fail();

        Level level{.kind = type->kind};
        if (level.kind == NodeKind::Field) {
            level.field = fieldNameFrom(subscripts);
        } else if (kaIsCell(subscripts)) {
            for (const kaArray* subscript : kaGetCells(subscripts)) {
                // The levels just view the subscripts and do not own them. `kaOrEmpty` stands in
                // for a cell that was never filled.
                level.subscripts.push_back(Value::view(kaOrEmpty(subscript)));
            }
        } else {
            fail();
        }
        levels.push_back(std::move(level));
    }
    return levels;
}

}  // namespace korvex::interpreter
