// Calling functions of every kind, and running code.
#pragma once

#include <algorithm>
#include <span>
#include <string_view>

#include "interpreter/frame.h"
#include "ka/gateway.h"

namespace korvex::interpreter {

using Inputs = std::span<const kaArray*>;

/// Where the results of a call go, by the gateway convention: there is room for one even when
/// `count` is 0. All `count` of them get set, as temporaries of the running gateway call.
struct Outputs {
    int count;
    kaArray** arrays;
};

[[noreturn]] void failUnsetOutput(const dispatcher::Function& function, std::size_t index);

/// The builtin's handler in a frame of its own, with its outputs checked.
inline void callBuiltin(const dispatcher::Function& builtin, Inputs inputs, Outputs outputs) {
    checkStackRoom();
    const auto count = static_cast<std::size_t>(outputs.count);
    ka::callWithTemporaries({outputs.arrays, std::max<std::size_t>(count, 1)}, [&] {
        builtin.handler(outputs.count, outputs.arrays, static_cast<int>(inputs.size()),
                        inputs.data());
        for (std::size_t i = 0; i < count; ++i) {
            if (!outputs.arrays[i]) failUnsetOutput(builtin, i);
        }
    });
}

/// `home` is the run that a nested function is looked for from.
void callFunction(dispatcher::FunctionPtr function, RunId home, Inputs inputs, Outputs outputs);

/// Calls what the name means for these inputs, or raises the error for an unknown name.
void callByName(dispatcher::Callee& callee, RunId home, Inputs inputs, Outputs outputs);

/// Gives the parameters of a new frame their values; a last one named `varargin` takes the rest.
void bindInputs(const Frame& frame, const Node& parameters, Inputs inputs);

/// Hands over the first values of a list as the results of a call.
void deliver(Values values, Outputs outputs);

/// Makes a call that fills `Outputs`, and appends its results to a list.
template <class Call>
void collectOutputs(int count, Values& results, Call call) {
    ShortVector<kaArray*> arrays(static_cast<std::size_t>(std::max(count, 1)));
    results.reserve(results.size() + arrays.size());
    call(Outputs{count, arrays.data()});
    for (kaArray* array : arrays) {
        if (array) results.push_back(ArrayPtr(array));
    }
}

/// Runs statements in the current workspace. When outputs are asked for, the last statement is
/// the expression that gives them.
void runCode(std::string_view code, Outputs outputs = {0, nullptr});

}  // namespace korvex::interpreter
