#include "ka/gateway.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace korvex::ka {

void callGateway(GatewayHandler handler, int nlhs, kaArray* plhs[], int nrhs,
                 const kaArray* prhs[]) {
    callWithTemporaries({plhs, static_cast<std::size_t>(std::max(nlhs, 1))},
                        [&] { handler(nlhs, plhs, nrhs, prhs); });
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
