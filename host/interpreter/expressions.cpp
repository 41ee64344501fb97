// The values of expressions.
#include "korvex/kpath.h"

#include "interpreter/calls.h"
#include "interpreter/concatenation.h"
#include "interpreter/evaluator.h"
#include "interpreter/handles.h"
#include "interpreter/objects.h"
#include "interpreter/operators.h"
#include "interpreter/range.h"
#include "interpreter/subscripts.h"

namespace korvex::interpreter {
namespace {

using syntax::TokenKind;

Value logicalValue(bool truth) {
    return ArrayPtr(kaCreateLogicalScalar(truth));
}

/// `{a, b}` holds its values as they are, cells too.
Value cellRow(Values values) {
    ArrayPtr row(kaCreateCellMatrix(values.empty() ? 0 : 1, values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        kaSetCell(row.get(), i, std::move(values[i]).take().release());
    }
    return row;
}

}  // namespace

Value Evaluator::evaluate(const Node& node) {
    switch (node.kind) {
        case NodeKind::Number:
        case NodeKind::Imaginary:
        case NodeKind::Text:
        case NodeKind::Colon: return Value::view(program_[node].constant);
        case NodeKind::Name:
            if (Variable& variable = frame_.variable(node); variable.get()) return Value(variable);
            break;
        default: checkStackRoom();
    }
    switch (node.kind) {
        case NodeKind::LastIndex: return lastIndex(subscripting_);
        case NodeKind::Group: return evaluate(node[0]);
        case NodeKind::Unary:
        case NodeKind::Binary: return operation(node, evaluate(node[0]));
        case NodeKind::Chain: return chain(node);
        case NodeKind::Range: return range(node).toArray();
        case NodeKind::Matrix:
        case NodeKind::Cells: return matrix(node);
        case NodeKind::Handle: return ArrayPtr(createNamedHandle(node.text));
        case NodeKind::Lambda: return createAnonymousHandle(frame_, node);
        default: return onlyValue(operands({&node, 1}));
    }
}

void Evaluator::evaluateList(const Node& expression, int outputCount, Values& results) {
    if (expression.kind == NodeKind::Name && !frame_.variable(expression).get()) {
        return call(calleeOf(expression), {}, outputCount, results);
    }
    if (expression.kind != NodeKind::Index) return results.push_back(evaluate(expression));

    checkStackRoom();
    const Node& head = expression[0];
    if (head.kind == NodeKind::Name && !frame_.variable(head).get()) {
        return callAndIndex(expression, outputCount, results);
    }
    Value base = evaluate(head);
    const Levels path = levels(base, std::span(expression.children).subspan(1), false);
    index(std::move(base), pathOf(path), outputCount, results);
}

Values Evaluator::operands(std::span<const Node> expressions) {
    Values values;
    for (const Node& expression : expressions) evaluateList(expression, 1, values);
    return values;
}

Value Evaluator::operation(const Node& node, Value left) {
    if (node.kind == NodeKind::Unary) return applyUnary(node.op, left);
    const Node& right = node.children.back();
    switch (node.op) {
        case TokenKind::AndAnd:
            return logicalValue(isTrueScalar(left) && isTrueScalar(evaluate(right)));
        case TokenKind::OrOr:
            return logicalValue(isTrueScalar(left) || isTrueScalar(evaluate(right)));
        default: return applyBinary(node.op, left, evaluate(right));
    }
}

Value Evaluator::chain(const Node& node) {
    Value value = evaluate(node[0]);
    for (const Node& step : std::span(node.children).subspan(1)) {
        value = operation(step, std::move(value));
    }
    return value;
}

Range Evaluator::range(const Node& node) {
    Values bounds;
    for (const Node& bound : node.children) bounds.push_back(evaluate(bound));
    return Range(ArgumentList(bounds));
}

Value Evaluator::matrix(const Node& node) {
    const bool isCell = node.kind == NodeKind::Cells;
    if (isCell && node.children.empty()) return cellRow({});
    Values rows;
    for (const Node& row : node.children) {
        Values values = operands(row.children);
        rows.push_back(isCell ? cellRow(std::move(values))
                              : joinValues(Axis::horizontal, std::move(values)));
    }
    return joinValues(Axis::vertical, std::move(rows));
}

Value Evaluator::lastIndex(const Subscripting* place) {
    if (!place) {
        kaSimpleErrMsgIdAndTxt("KORVEX:badSubscript",
                               "'end' stands only in a subscript, not in a function's arguments.");
    }
    Values subject;
    try {
        const ErrorModeScope mode(place->isTarget ? ErrorMode::Unrecorded : kaGetErrorMode());
        index(Value::view(place->base), pathOf(place->earlierLevels), 1, subject);
    } catch (const Vantrel::KException::KExceptionEnvelope&) {
        if (!place->isTarget) throw;
        // As in `s.list(end + 1) = x`: the part that the assignment creates is empty so far.
        subject.push_back(Value::view(kaEmptyDouble()));
    }
    const Value array = onlyValue(std::move(subject));
    // In the arguments of a call, `end` keeps the meaning that it has around the call.
    if (kaIsFunctionHandle(array)) return lastIndex(place->outer);
    if (kaIsObject(array)) return lastIndexOfObject(array, place->position, place->count);
    const std::size_t extent = extentOf(kaGetDimensions(array), place->position, place->count);
    return ArrayPtr(kaCreateDoubleScalar(static_cast<double>(extent)));
}

Levels Evaluator::levels(const kaArray* base, std::span<const Node> nodes, bool isTarget) {
    Levels result;
    Subscripting place{base, result, isTarget, subscripting_};
    for (const Node& node : nodes) {
        Level level{.kind = node.kind};
        if (node.kind == NodeKind::Field) {
            level.field = node.text;
        } else if (node.kind == NodeKind::DynamicField) {
            level = {.kind = NodeKind::Field, .field = fieldNameFrom(evaluate(node[0]))};
        } else {
            subscripting_ = &place;
            for (std::size_t i = 0; i < node.children.size(); ++i) {
                // An earlier `c{:}` may have given any number of subscripts.
                place.position = level.subscripts.size();
                place.count = place.position + node.children.size() - i;
                evaluateList(node[i], 1, level.subscripts);
            }
            subscripting_ = place.outer;
        }
        result.push_back(std::move(level));
    }
    return result;
}

dispatcher::Callee& Evaluator::calleeOf(const Node& name) {
    const std::size_t slot = program_[name].slot;
    const auto isInput = [&](const Scope& function) {
        if (&function == &frame_.scope()) return function.slots[slot].isInput;
        const auto found = function.slotsByName.find(name.text);
        return found != function.slotsByName.end() && function.slots[found->second].isInput;
    };
    // What a function evaluates or runs as a script reads its inputs too, and so do the functions
    // nested in it.
    for (const inWorkspace* workspace = &frame_.workspace(); workspace && workspace->call().scope;
         workspace = workspace->call().parent) {
        if (isInput(*workspace->call().scope)) kaErrMsg(HostMessage::NotEnoughInputs);
    }
    return frame_.scope().callee(slot);
}

void Evaluator::call(dispatcher::Callee& callee, const Values& inputs, int outputCount,
                     Values& results) {
    collectOutputs(outputCount, results, [&](Outputs outputs) {
        callByName(callee, frame_.workspace().call().home, ArgumentList(inputs), outputs);
    });
}

/// An Index whose head is no variable: `f(x)`, `package.f(x)`, and whatever indexes their result.
void Evaluator::callAndIndex(const Node& node, int outputCount, Values& results) {
    auto rest = std::span(node.children).subspan(1);
    dispatcher::Callee& named = calleeOf(node[0]);
    const auto qualified = rest[0].kind == NodeKind::Field ? qualifiedName(node) : nullptr;
    if (qualified) rest = rest.subspan(qualified->fieldCount);
    dispatcher::Callee& callee = qualified ? qualified->callee : named;

    const bool hasInputs = !rest.empty() && rest[0].kind == NodeKind::Parens;
    const Values inputs = hasInputs ? operands(rest[0].children) : Values();
    if (hasInputs) rest = rest.subspan(1);
    if (rest.empty()) return call(callee, inputs, outputCount, results);

    Values answer;
    call(callee, inputs, 1, answer);
    const Levels path = levels(answer[0], rest, false);
    index(std::move(answer[0]), pathOf(path), outputCount, results);
}

std::shared_ptr<QualifiedName> Evaluator::qualifiedName(const Node& node) {
    auto& known = program_[node].qualifiedName;
    if (known && known->generation == kpGeneration()) return known;

    std::string name = node[0].text;
    std::size_t fieldCount = 0;
    for (const Node& level : std::span(node.children).subspan(1)) {
        if (level.kind != NodeKind::Field || !dispatcher::isPackage(name)) break;
        name.append(".").append(level.text);
        ++fieldCount;
    }
    return known = std::make_shared<QualifiedName>(QualifiedName{
               {std::move(name), frame_.scope().context}, fieldCount, kpGeneration()});
}

}  // namespace korvex::interpreter
