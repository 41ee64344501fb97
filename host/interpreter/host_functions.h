// The host's own functions. They are gateways like the library's builtins, in three families.
#pragma once

#include <climits>
#include <span>
#include <string_view>

#include "korvex/ka.h"

#include "interpreter/calls.h"

namespace korvex::interpreter {

void addArrayFunctions();
void addQueryFunctions();
void addControlFunctions();
/// Wraps the library's help and lookfor, which must be loaded.
void addHelpFunctions();

inline constexpr std::size_t anyNumber = INT_MAX;

/// The gateway of a function of `minInputs` to `maxInputs`, which either returns its one result
/// or takes `Outputs` to fill.
template <auto function, std::size_t minInputs, std::size_t maxInputs = minInputs>
void gateway(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    const Inputs inputs(prhs, static_cast<std::size_t>(nrhs));
    constexpr bool fillsOutputs = std::invocable<decltype(function), Inputs, Outputs>;
    if constexpr (!fillsOutputs) {
        constexpr int maxOutputs = std::is_void_v<decltype(function(inputs))> ? 0 : 1;
        if (nlhs > maxOutputs) kaErrMsg(HostMessage::TooManyOutputs);
    }
    if (inputs.size() > maxInputs) kaErrMsg(HostMessage::TooManyInputs);
    if (inputs.size() < minInputs) kaErrMsg(HostMessage::NotEnoughInputs);

    if constexpr (fillsOutputs) {
        function(inputs, Outputs{nlhs, plhs});
    } else if constexpr (std::is_void_v<decltype(function(inputs))>) {
        function(inputs);
    } else if constexpr (std::same_as<decltype(function(inputs)), bool>) {
        plhs[0] = kaCreateLogicalScalar(function(inputs));
    } else if constexpr (std::integral<decltype(function(inputs))>) {
        plhs[0] = kaCreateDoubleScalar(static_cast<double>(function(inputs)));
    } else {
        plhs[0] = function(inputs).release();
    }
}

/// A dimension as K counts it, from 1, as an axis, from 0.
inline std::size_t axisFrom(const kaArray* dimension) {
    if (!kaIsIntScalar(dimension) || kaGetScalar(dimension) < 1) {
        kaSimpleErrMsgIdAndTxt("KORVEX:badDimension", "A dimension is a whole number from 1.");
    }
    return static_cast<std::size_t>(kaGetScalarInt(dimension)) - 1;
}

}  // namespace korvex::interpreter
