// The evaluation of one frame's statements and expressions, and the K `try`.
#pragma once

#include <span>

#include "interpreter/frame.h"
#include "interpreter/indexing.h"
#include "interpreter/range.h"
#include "ka/gateway.h"

namespace korvex::interpreter {

/// Walks the tree of one frame.
class Evaluator {
public:
    explicit Evaluator(Frame& frame) : frame_(frame), program_(frame.scope().program) {}

    /// Runs statements, up to their end or a `return`.
    void execute(std::span<const Node> statements) { block(statements); }

    /// Appends the values of an expression: the `outputCount` results of a call, where 0 gives one
    /// or none; any number from `c{:}` or `s.f`; otherwise one.
    void evaluateList(const Node& expression, int outputCount, Values& results);

    /// The same for a statement that is an expression or a command.
    void evaluateStatement(const Node& statement, int outputCount, Values& results);

private:
    enum class Flow { Next, Break, Continue, Return };

    /// The subscript that is being evaluated, for the sake of `end`.
    struct Subscripting {
        const kaArray* base;
        const Levels& earlierLevels;
        bool isTarget;
        const Subscripting* outer;
        std::size_t position = 0;
        std::size_t count = 0;
    };

    // statements.cpp
    Flow block(std::span<const Node> statements);
    Flow statement(const Node& node);
    Flow conditional(const Node& node);
    Flow forLoop(const Node& node);
    Flow whileLoop(const Node& node);
    Flow tryBlock(const Node& node);
    void expressionStatement(const Node& node);
    void declarePersistent(const Node& name);
    void shell(const Node& node);

    // assignments.cpp
    void assignment(const Node& node);
    void multipleAssignment(const Node& node);
    bool appendInPlace(const Node& target, const Node& list);
    Levels targetLevels(const Node& target);
    void store(const Node& target, const Levels& levels, ArrayPtr value);
    void show(const Node& target);

    // expressions.cpp
    Value evaluate(const Node& node);
    /// A Unary or Binary, in a Chain too, where `left` is the value so far.
    Value operation(const Node& node, Value left);
    Value chain(const Node& node);
    Range range(const Node& node);
    Value matrix(const Node& node);
    static Value lastIndex(const Subscripting* place);
    Values operands(std::span<const Node> expressions);
    /// What a name that holds no value calls. An input that holds none was not passed.
    dispatcher::Callee& calleeOf(const Node& name);
    void call(dispatcher::Callee& callee, const Values& inputs, int outputCount, Values& results);
    void callAndIndex(const Node& node, int outputCount, Values& results);
    std::shared_ptr<QualifiedName> qualifiedName(const Node& node);
    Levels levels(const kaArray* base, std::span<const Node> nodes, bool isTarget);

    Frame& frame_;
    Program& program_;
    const Subscripting* subscripting_ = nullptr;
};

/// Runs `action` as `try` does: an error becomes the last error, and the answer is false.
template <class Action>
bool attempt(Action action) {
    using Vantrel::KException::KExceptionEnvelope;
    return Vantrel::System::trapError<KExceptionEnvelope>(
        [&] {
            try {
                action();
            } catch (...) {
                ka::rethrowAsEnvelope();
            }
            return true;
        },
        [](const KExceptionEnvelope& error) {
            error.record();
            return false;
        });
}

}  // namespace korvex::interpreter
