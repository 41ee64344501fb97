#include "inputparser/parse_errors.h"

Vantrel::KException::KExceptionEnvelope makeNamedFuncException(std::string identifier,
                                                               std::string message,
                                                               const std::string& functionName) {
    if (functionName.empty() || functionName.starts_with('_')) {
        return {std::move(identifier), std::move(message)};
    }
    using Vantrel::Dispatcher::NamedFuncException;
    return {NamedFuncException(std::move(identifier), std::move(message), functionName), nullptr};
}

ParseOutcome makeErrorOutcome(std::string identifier, std::string message,
                              const std::string& functionName) {
    return {makeNamedFuncException(std::move(identifier), std::move(message), functionName)};
}
