#include "korvex/exceptions.h"

namespace Vantrel::System {

const char* IException::what() const noexcept {
    return message_.c_str();
}

std::string IUserException::functionName() const {
    return {};
}

}  // namespace Vantrel::System
