// feature: reaches the switches and gateways that the host and its libraries registered by name.
#include <cstdint>

#include "frame/handler.h"

namespace {

/// Raises an interrupt and catches it again, to show that the host's machinery works.
void testbnFeatureFcn(int, kaArray*[], int, const kaArray*[]) {
    if (!utIsInterruptEnabled()) {
        kaErrMsgIdAndTxt("KORVEX:featureTestError",
                         "Interrupts should be enabled - an earlier test drooled the "
                         "utSetInterruptEnabled state to false");
    }
    // Lasts until the end of the function, so interrupts are enabled while the pending one is
    // raised.
    const utInterruptMode mode(utInterruptMode::Enabled);
    Vantrel::System::trapError<Vantrel::System::IException>(
        [] {
            // The request is made pending and then acted on at once. The resulting exception is
            // caught by the empty handler below, so success is silent.
            utInterruptState::SetInterruptPending(true);
            utLongjmpIfInterruptPending();
        },
        [](const Vantrel::System::IException&) {});
}

// A feature may be named by a number, which becomes its decimal text: 12 looks up "12". A number
// that does not fit 32 bits falls through to the error.
std::string featureName(const kaArray* argument) {
    if (kaIsChar(argument)) return stringArgument(argument);
    if (kaIsDouble(argument) && kaIsScalar(argument)) {
        if (const auto number = truncatedTo<std::int32_t>(kaGetScalar(argument))) {
            return std::to_string(*number);
        }
    }
    kaErrMsgIdAndTxt("KORVEX:wrongFeatureInput",
                     "Input should be either a string or a scalar double");
}

std::int32_t featureValue(const kaArray* argument) {
    if (kaIsPlain(argument) && kaIsScalar(argument)) {
        const double number = kaGetScalar(argument);
        // The comparison does two jobs. It fails for an empty optional, so `*value` is read only
        // when there is one, and it fails for fractions: 2.5 becomes 2, which differs from 2.5.
        if (const auto value = truncatedTo<std::int32_t>(number); value == number) return *value;
    }
    kaErrMsgIdAndTxt("KORVEX:NotScalarIntegerFeature",
                     "Feature value must be an integer-valued scalar");
}

}  // namespace

void bnFeatureFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    static bool testFeatureRegistered = false;
    // Registers the test feature once, on the first call, and before the lookup, so that this very
    // call can already find it.
    if (!std::exchange(testFeatureRegistered, true)) {
        svRegisterFeature("testbnFeatureFcn", 0, nullptr, testbnFeatureFcn);
    }

    // Checks only that there is a name. How many more arguments are allowed depends on the kind of
    // feature, and is checked further down or by the gateway.
    checkCounts(nlhs, nrhs, {.maxOut = unlimited, .minIn = 1, .maxIn = unlimited});
    svFeature* feature = svFindFeatureEntry(featureName(prhs[0]));
    if (!feature) kaErrMsgIdAndTxt("KORVEX:unknownFeature", "An unknown feature was specified");

    // The gateway takes precedence over the action, and the action over the value.
    if (feature->gateway) {
        // The feature's name is left out, so feature("hwtic", x) reaches its gateway with x as the
        // only input.
        feature->gateway(nlhs, plhs, nrhs - 1, prhs + 1);
    } else if (feature->action) {
        // An action gets no arguments and gives no output; extra ones in the call are ignored.
        feature->action();
    } else if (nrhs == 1) {
        checkCounts(nlhs, nrhs, {.maxOut = 1, .maxIn = 1});
        plhs[0] = kaCreateDoubleScalar(feature->value);
    } else {
        checkCounts(nlhs, nrhs, {.maxOut = 0, .maxIn = 2});
        // featureValue raises its error before the assignment, so a bad value leaves the old one
        // in place. The new one is stored before `onChange` runs, which may thus read it from the
        // feature too.
        feature->value = featureValue(prhs[1]);
        if (feature->onChange) feature->onChange(feature->value);
    }
}
