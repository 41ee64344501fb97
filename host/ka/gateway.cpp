#include "ka/gateway.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "ka/array.h"

namespace korvex::ka {

void callGateway(GatewayHandler handler, int nlhs, kaArray* plhs[], int nrhs,
                 const kaArray* prhs[]) {
    const std::span outputs(plhs, static_cast<std::size_t>(std::max(nlhs, 1)));
    outputs[0] = nullptr;
    std::ranges::fill(outputs.subspan(1), nullptr);
    try {
        Temporaries temporaries;
        handler(nlhs, plhs, nrhs, prhs);
        for (kaArray* output : outputs) {
            if (output) temporaries.handOut(*output);
        }
    } catch (...) {
        std::ranges::fill(outputs, nullptr);
        rethrowAsEnvelope();
    }
}

void rethrowAsEnvelope() {
    using Vantrel::KException::KExceptionEnvelope;
    try {
        throw;
    } catch (const KExceptionEnvelope&) {
        throw;
    } catch (const Vantrel::System::IUserException& error) {
        KExceptionEnvelope(error, nullptr).DoThrow();
    } catch (const std::bad_alloc&) {
        kaErrMsg(HostMessage::OutOfMemory);
    } catch (const std::length_error&) {
        kaErrMsg(HostMessage::OutOfMemory);
    }
}

}  // namespace korvex::ka
