#include <map>

#include "korvex/services.h"
#include "korvex/unicode.h"

#include "ut/hooks.h"

namespace {

/// By name in lower case. It starts with the host's own.
std::map<std::string, svFeature> features{
    {"hotlinks",
     {.name = "hotlinks", .onChange = [](int value) { korvex::ut::setHotlinks(value != 0); }}},
};

}  // namespace

svFeature* svFindFeatureEntry(std::string_view name) {
    const auto found = features.find(utLowerCase(name));
    return found == features.end() ? nullptr : &found->second;
}

bool svIsFeatureRegistered(std::string_view name) {
    return svFindFeatureEntry(name) != nullptr;
}

bool svIsFeatureEnabled(std::string_view name) {
    const svFeature* feature = svFindFeatureEntry(name);
    return feature && feature->value != 0;
}

void svRegisterFeature(std::string_view name, int value, void (*onChange)(int),
                       GatewayHandler gateway) {
    features[utLowerCase(name)] = {
        .name = std::string(name), .value = value, .onChange = onChange, .gateway = gateway};
}

void svRegisterOneArg(std::string_view name, int value, void (*onChange)(int)) {
    svRegisterFeature(name, value, onChange, nullptr);
}
