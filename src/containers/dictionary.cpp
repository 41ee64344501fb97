#include "containers/dictionary.h"

namespace Vantrel::KClassLibrary::KContainers {
namespace {

constexpr char absentKeyText[] = "The specified key is not present in this container.";

}  // namespace

void IDictionary::remove(const kaArray* key) {
    if (isKey(key)) return erase(key);
    kaWarningMsgIdAndTxt("KORVEX:Containers:Map:NoKeyToRemove", absentKeyText);
}

bool IDictionary::isKey(const kaArray* key) const {
    // The user may have made a warning of the key's conversion an error.
    return System::trapError([&] { return contains(key); },
                             [](const System::IUserException&) { return false; });
}

kaArray* IDictionary::toStruct() const {
    return createStruct({{"keys", keys()},
                         {"values", values()},
                         {"uniformity", kaCreateLogicalScalar(isUniform())}});
}

std::unique_ptr<IDictionary> IDictionary::clone() const {
    auto copy = createDictionary(keyClass_, valueClass_);
    copyTo(*copy);
    return copy;
}

void IDictionary::raiseNoKey() {
    kaErrMsgIdAndTxt("KORVEX:Containers:Map:NoKey", absentKeyText);
}

}  // namespace Vantrel::KClassLibrary::KContainers
