// The assignment statements.
#include <algorithm>
#include <climits>
#include <deque>

#include "korvex/console.h"

#include "interpreter/concatenation.h"
#include "interpreter/evaluator.h"
#include "interpreter/subscripts.h"

namespace korvex::interpreter {
namespace {

const Node& nameOf(const Node& target) {
    return target.kind == NodeKind::Index ? target[0] : target;
}

/// A value that is borrowed from the variable would force a copy when that is written to.
void detach(Values& values, const Variable& variable) {
    for (Value& value : values) {
        if (value.isBorrowedFrom(variable)) value = std::move(value).take();
    }
}

/// The cells that a target such as `c{1:n}` or `c{:}` stands for, each of which takes one value.
std::optional<Positions> listedCells(const kaArray* variable, const Levels& levels) {
    if (levels.empty() || levels.back().kind != NodeKind::Braces) return std::nullopt;
    const Values& subscripts = levels.back().subscripts;
    if (subscripts.size() != 1) return std::nullopt;
    if (!isColon(subscripts[0])) {
        return kaIsScalar(subscripts[0]) ? std::nullopt : std::optional(positionsIn(subscripts[0]));
    }
    const kaArray* cells = storedAt(variable, pathOf(levels).first(levels.size() - 1));
    if (!cells || !kaIsCell(cells)) return std::nullopt;
    return selectToRead(cells, subscripts).positions;
}

/// A variable that a multiple assignment changes in a copy.
struct StagedVariable {
    Variable* variable;
    ArrayPtr value;
};

/// The value after a store into it, changed in place where it can be.
ArrayPtr changed(ArrayPtr current, const Levels& levels, ArrayPtr value) {
    if (levels.empty()) return value;
    ArrayPtr result = assign(current.get(), pathOf(levels), std::move(value));
    return result ? std::move(result) : std::move(current);
}

/// Whether storing `value` at `levels` of `current` cannot fail: one element of a full array of a
/// plain class that takes a scalar of its class, or one cell of a cell array, named by subscripts
/// that are checked here as the store would check them, raising its error.
bool surelyStores(const kaArray* current, const Levels& levels, const kaArray* value) {
    if (levels.size() != 1 || !current || !value || kaIsSparse(current)) return false;
    const Level& level = levels[0];
    const bool element = level.kind == NodeKind::Parens && kaIsPlain(current) &&
                         kaGetClassID(value) == kaGetClassID(current) && !kaIsSparse(value) &&
                         kaIsScalar(value);
    const bool cell = level.kind == NodeKind::Braces && kaIsCell(current);
    if (!element && !cell) return false;
    return existingPosition(current, level.subscripts) ||
           selectToWrite(current, level.subscripts, {1, 1}).positions.size() == 1;
}

void checkValueCount(const Values& values, std::size_t needed) {
    if (values.size() >= needed) return;
    kaErrMsgIdAndTxt("KORVEX:tooFewValues", "The assignment needs %zu value%s, but got %zu.",
                     needed, needed == 1 ? "" : "s", values.size());
}

}  // namespace

void Evaluator::assignment(const Node& node) {
    const Node& target = node[0];
    if (!appendInPlace(target, node[1])) {
        Values values;
        evaluateList(node[1], 1, values);
        checkValueCount(values, 1);
        ArrayPtr value = std::move(values[0]).take();
        values.clear();
        store(target, targetLevels(target), std::move(value));
    }
    if (!node.silent) show(target);
}

void Evaluator::multipleAssignment(const Node& node) {
    const auto targets = std::span(node.children).first(node.children.size() - 1);
    std::deque<Levels> levels;
    std::vector<std::optional<Positions>> cells;
    std::size_t count = 0;
    for (const Node& target : targets) {
        levels.push_back(targetLevels(target));
        cells.push_back(listedCells(frame_.variable(nameOf(target)).get(), levels.back()));
        count += cells.back() ? cells.back()->size() : 1;
    }
    if (count > INT_MAX) kaErrMsg(HostMessage::TooManyOutputs);

    Values values;
    evaluateList(node.children.back(), static_cast<int>(count), values);
    checkValueCount(values, count);
    for (Value& value : values) value = std::move(value).take();
    // So that `[varargout{1:nargout}] = f()` passes on what f gives unasked.
    if (count == 0 && !values.empty()) cells[0]->push_back(0);

    // An assignment that fails changes nothing. Only a target with an index can fail, and that
    // only at its first value, so the variables before the last such target change in copies,
    // which replace them once every target took its value.
    std::size_t lastFallible = 0;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!levels[i].empty()) lastFallible = i;
    }
    // Where every target with an index surely takes its value, in a variable that no other target
    // names, all go straight in: a copy costs as much as the whole variable, each time round a
    // loop.
    const auto named = [&](const Node& target) {
        return std::ranges::count(targets, nameOf(target).text,
                                  [](const Node& other) { return nameOf(other).text; });
    };
    bool direct = true;
    std::size_t first = 0;  // The first value of target i.
    for (std::size_t i = 0; direct && i <= lastFallible && i < targets.size(); ++i) {
        direct = levels[i].empty() || (!cells[i] && named(targets[i]) == 1 &&
                                       surelyStores(frame_.variable(nameOf(targets[i])).get(),
                                                    levels[i], values[first]));
        first += cells[i] ? cells[i]->size() : 1;
    }
    if (direct) lastFallible = 0;
    std::vector<StagedVariable> staged;
    const auto store = [&](std::size_t i, ArrayPtr value) {
        Variable& variable = frame_.variable(nameOf(targets[i]));
        auto copy = std::ranges::find(staged, &variable, &StagedVariable::variable);
        if (copy == staged.end()) {
            if (i >= lastFallible) return this->store(targets[i], levels[i], std::move(value));
            const kaArray* now = variable.get();
            copy = staged.insert(copy, {&variable, now ? Value::share(now) : nullptr});
        }
        copy->value = changed(std::move(copy->value), levels[i], std::move(value));
    };
    auto value = values.begin();
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!cells[i]) {
            store(i, std::move(*value++).take());
            continue;
        }
        for (const std::size_t cell : *cells[i]) {
            levels[i].back().subscripts[0] = ArrayPtr(kaCreateScalar(cell + 1));
            store(i, std::move(*value++).take());
        }
    }
    for (auto& [variable, copy] : staged) variable->set(std::move(copy));
    if (node.silent) return;
    for (const Node& target : targets) show(target);
}

/// Does `x = [x, more]` and `x = [x; more]`, where x is a variable or a cell or field in one,
/// without copying x where its storage order allows.
bool Evaluator::appendInPlace(const Node& target, const Node& list) {
    if (list.kind != NodeKind::Matrix) return false;
    const bool isVertical = list.children.size() == 2 && list[0].children.size() == 1;
    if (list.children.size() != 1 && !isVertical) return false;
    const Node& first = nameOf(list[0][0]);
    if (first.kind != NodeKind::Name || first.text != nameOf(target).text) return false;

    const std::size_t axis = isVertical ? Axis::vertical : Axis::horizontal;
    Values pieces = isVertical ? Values() : operands(list[0].children);
    if (isVertical) {
        for (const Node& row : list.children) {
            pieces.push_back(joinValues(Axis::horizontal, operands(row.children)));
        }
    }
    const Levels levels = targetLevels(target);
    Variable& variable = frame_.variable(first);
    if (!pieces.empty() && pieces[0] == storedAt(variable.get(), pathOf(levels)) &&
        prepareToAppend(axis, pieces)) {
        pieces.erase(pieces.begin());
        detach(pieces, variable);
        append(writableAt(variable.writable(), pathOf(levels)), axis, ArgumentList(pieces));
    } else {
        ArrayPtr joined = joinValues(axis, std::move(pieces)).take();
        store(target, levels, std::move(joined));
    }
    return true;
}

Levels Evaluator::targetLevels(const Node& target) {
    if (target.kind == NodeKind::Name) return {};
    Variable& variable = frame_.variable(target[0]);
    const Value base = variable.get() ? Value(variable) : Value::view(kaEmptyDouble());
    Levels result = levels(base, std::span(target.children).subspan(1), true);
    for (Level& level : result) detach(level.subscripts, variable);
    return result;
}

void Evaluator::store(const Node& target, const Levels& levels, ArrayPtr value) {
    Variable& variable = frame_.variable(nameOf(target));
    if (!levels.empty()) value = assign(variable.writable(), pathOf(levels), std::move(value));
    if (value) variable.set(std::move(value));
}

void Evaluator::show(const Node& target) {
    const Node& name = nameOf(target);
    Variable& variable = frame_.variable(name);
    if (variable.get()) ioDisplayVariable(name.text, Value(variable));
}

}  // namespace korvex::interpreter
