// Control flow, and the statements that are not assignments.
#include "korvex/console.h"
#include "korvex/interpreter.h"

#include "interpreter/calls.h"
#include "interpreter/evaluator.h"
#include "interpreter/operators.h"
#include "interpreter/range.h"

namespace korvex::interpreter {

Evaluator::Flow Evaluator::block(std::span<const Node> statements) {
    checkStackRoom();
    utLongjmpIfInterruptPending();
    for (const Node& node : statements) {
        frame_.setLine(node.position.line);
        if (const Flow flow = statement(node); flow != Flow::Next) return flow;
        utLongjmpIfInterruptPending();
    }
    return Flow::Next;
}

Evaluator::Flow Evaluator::statement(const Node& node) {
    switch (node.kind) {
        case NodeKind::If: return conditional(node);
        case NodeKind::For: return forLoop(node);
        case NodeKind::While: return whileLoop(node);
        case NodeKind::Try: return tryBlock(node);
        case NodeKind::Break: return Flow::Break;
        case NodeKind::Continue: return Flow::Continue;
        case NodeKind::Return: return Flow::Return;
        case NodeKind::Assignment: assignment(node); break;
        case NodeKind::MultipleAssignment: multipleAssignment(node); break;
        case NodeKind::Shell: shell(node); break;
        case NodeKind::Global:
            for (const Node& name : node.children) inPutArrayInGlobalWS(name.text);
            break;
        case NodeKind::Persistent:
            for (const Node& name : node.children) declarePersistent(name);
            break;
        default: expressionStatement(node);
    }
    return Flow::Next;
}

Evaluator::Flow Evaluator::conditional(const Node& node) {
    for (const Node& branch : node.children) {
        if (branch.kind == NodeKind::Block) return block(branch.children);
        frame_.setLine(branch.position.line);
        if (isTrue(evaluate(branch[0]))) return block(branch[1].children);
    }
    return Flow::Next;
}

Evaluator::Flow Evaluator::forLoop(const Node& node) {
    const auto iterate = [&](std::size_t count, auto valueAt) {
        for (std::size_t i = 0; i < count; ++i) {
            frame_.variable(node[0]).set(valueAt(i));
            const Flow flow = block(node[2].children);
            if (flow == Flow::Break) break;
            if (flow == Flow::Return) return flow;
        }
        return Flow::Next;
    };
    if (node[1].kind == NodeKind::Range) {
        const Range steps = range(node[1]);
        return iterate(steps.count(), [&](std::size_t i) { return steps.element(i); });
    }
    const ArrayPtr values = evaluate(node[1]).take();
    return iterate(kaIsEmpty(values) ? 0 : kaGetN(values),
                   [&](std::size_t i) { return columnOf(values, i); });
}

Evaluator::Flow Evaluator::whileLoop(const Node& node) {
    while (isTrue(evaluate(node[0]))) {
        const Flow flow = block(node[1].children);
        if (flow == Flow::Break) break;
        if (flow == Flow::Return) return flow;
        frame_.setLine(node.position.line);
    }
    return Flow::Next;
}

Evaluator::Flow Evaluator::tryBlock(const Node& node) {
    Flow flow = Flow::Next;
    if (attempt([&] { flow = block(node[0].children); })) return flow;
    subscripting_ = nullptr;
    if (node.children.size() > 2) frame_.variable(node[2]).set(inCallForValue("lasterror", {}));
    return block(node[1].children);
}

void Evaluator::evaluateStatement(const Node& statement, int outputCount, Values& results) {
    const Node& first = statement[0];
    if (statement.kind == NodeKind::Expression) return evaluateList(first, outputCount, results);
    if (frame_.variable(first).get()) {
        kaErrMsgIdAndTxt("KORVEX:variableAsCommand",
                         "'%s' is a variable, but is used as a command. An operator needs blanks "
                         "on both sides or on neither.",
                         first.text.c_str());
    }
    call(calleeOf(first), operands(std::span(statement.children).subspan(1)), outputCount, results);
}

void Evaluator::expressionStatement(const Node& node) {
    if (node.kind == NodeKind::Expression && node[0].kind == NodeKind::Name &&
        frame_.variable(node[0]).get()) {
        if (!node.silent) show(node[0]);
        return;
    }
    Values values;
    evaluateStatement(node, 0, values);
    for (Value& value : values) {
        Variable& answer = frame_.workspace().bind("ans").variable();
        answer.set(std::move(value).take());
        if (!node.silent) ioDisplayVariable("ans", Value(answer));
    }
}

void Evaluator::declarePersistent(const Node& name) {
    if (!frame_.workspace().isOfFunction()) {
        kaSimpleErrMsgIdAndTxt("KORVEX:persistentOutsideFunction",
                               "'persistent' is allowed only in a function.");
    }
    Variable& variable = frame_.workspace().call().scope->persistents[name.text];
    variable.setKind(VariableKind::Persistent);
    frame_.binding(name).linkTo(variable);
}

void Evaluator::shell(const Node& node) {
    const kaArray* command = program_[node].constant;
    kaArray* noOutput = nullptr;
    inCallFcn(0, &noOutput, 1, &command, "!");
}

}  // namespace korvex::interpreter
