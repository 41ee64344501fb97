// How the host calls a handler, and what the interpreter plugs into the arrays.
#pragma once

#include <algorithm>
#include <span>
#include <string_view>

#include "korvex/ka.h"

#include "ka/array.h"

namespace korvex::ka {

/// Clears the max(nlhs, 1) outputs and calls the handler, with a list of temporaries of its own.
/// The outputs come back as if the caller had just created them, and may be null; all else on the
/// list is freed. After an error the outputs are null, and the error is as `rethrowAsEnvelope`
/// makes it.
void callGateway(GatewayHandler handler, int nlhs, kaArray* plhs[], int nrhs,
                 const kaArray* prhs[]);

/// For a `catch (...)`: raises a user's error, or the standard library's want of memory, again
/// as a `KExceptionEnvelope`. Anything else, such as an interrupt, passes unchanged.
[[noreturn]] void rethrowAsEnvelope();

/// What `callGateway` does, for any `body` that fills the outputs. Only for the host itself: a
/// program that embeds it does not see its lists.
void callWithTemporaries(std::span<kaArray*> outputs, const auto& body) {
    outputs[0] = nullptr;
    std::ranges::fill(outputs.subspan(1), nullptr);
    try {
        Temporaries temporaries;
        body();
        for (kaArray* output : outputs) {
            if (output) temporaries.handOut(*output);
        }
    } catch (...) {
        std::ranges::fill(outputs, nullptr);
        rethrowAsEnvelope();
    }
}

/// Supplies `kaFunctionHandleFromString`.
void setFunctionHandleFactory(kaArray* (*factory)(std::string_view name));

}  // namespace korvex::ka
