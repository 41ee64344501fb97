// The engine of arrayfun, cellfun and structfun.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "frame/handler.h"

class inRepeatedCall;

/// Calls a function once for each element of its inputs and gathers the results, either into
/// arrays of the inputs' shape ("UniformOutput") or into containers. A subclass says which inputs
/// are allowed, and what an element is.
class IteratorClass {
public:
    /// `word` names the builtin in identifiers. The arguments are the function, the data inputs
    /// and the options.
    IteratorClass(const char* word, Arguments arguments) : word_(word), arguments_(arguments) {}
    virtual ~IteratorClass() = default;

    /// The whole work of the builtin.
    void call(int nlhs, kaArray* plhs[]);

protected:
    /// `number` counts all arguments from 1.
    virtual void checkInput(const kaArray* input, std::size_t number) const = 0;
    /// Checks the data inputs, and returns the shape of the iteration.
    virtual std::vector<std::size_t> checkSizes() const;
    virtual void reportBadOptionValue(std::size_t number, const char* option,
                                      const char* type) const;

    virtual void prepareArguments() {}
    /// Sets one argument for each data input. They stay valid until the next call.
    virtual void elementArguments(std::size_t index, Arguments arguments) = 0;
    /// The elements of the one data input, when each is the argument as it is (an unset one as
    /// the empty double): the loop may then hand them over by itself.
    virtual std::optional<std::span<const kaArray* const>> passedElements() const {
        return std::nullopt;
    }

    /// An output that is not uniform, and how a result is stored in it.
    virtual kaArray* createCellOutput() const;
    virtual void storeInCellOutput(kaArray* output, std::size_t index, kaArray* value) const;

    [[noreturn]] void raiseError(const char* id, const char* format, ...) const KORVEX_PRINTF(3);

    Arguments dataInputs() const { return arguments_.subspan(1); }

private:
    void parseOptions();
    /// False when the pair is no option, which ends the parsing.
    bool parseOption(std::size_t position);

    void run(int nlhs, std::span<kaArray*> outputs);
    /// Calls the function, and the error handler in its place when it fails.
    void invokeTrapping(const inRepeatedCall& function, std::size_t index, Arguments arguments,
                        int nlhs, kaArray* results[]) const;
    void callErrorHandler(std::size_t index, Arguments arguments, int nlhs,
                          kaArray* results[]) const;

    kaArray* createOutput(const kaArray* model) const;
    void checkUniformKind(const kaArray* value) const;
    void storeOutput(std::size_t index, std::size_t number, ArrayPtr value, kaArray* output) const;
    void checkSameFields(std::size_t index, std::size_t number, const kaArray* value,
                         const kaArray* output) const;

    const char* word_;
    Arguments arguments_;  ///< Without the options, once those are parsed.
    std::vector<std::size_t> shape_;
    bool uniformOutput_ = true;
    const kaArray* errorHandler_ = nullptr;
};
