#include "pathfs/file_manipulator.h"

#include <cstring>

#include "korvex/kpath.h"

namespace {

FileManipulatorResult failure(std::string message, std::string_view nameWord,
                              std::string_view mnemonic) {
    return {.succeeded = false,
            .message = std::move(message),
            .identifier = std::string("KORVEX:").append(nameWord).append(":").append(mnemonic)};
}

}  // namespace

void deliverResult(const FileManipulatorResult& result, int nlhs, kaArray* plhs[]) {
    if (nlhs == 0 && !result.succeeded) kaSimpleErrMsgIdAndTxt(result.identifier, result.message);
    if (nlhs >= 1) plhs[0] = kaCreateLogicalScalar(result.succeeded);
    if (nlhs >= 2) plhs[1] = kaCreateString(result.message);
    if (nlhs >= 3) plhs[2] = kaCreateString(result.identifier);
}

FileManipulatorResult FileManipulator::execute(Arguments arguments, std::size_t nameCount) {
    NameList texts;
    for (const kaArray* argument : arguments) {
        if (!checkNameArgument(argument)) return result_;
        texts.push_back(stringArgument(argument));
    }
    const Words names = Words(texts).first(std::min(nameCount, texts.size()));
    parseOptions(Words(texts).subspan(names.size()));
    if (result_.succeeded) run(names);
    return result_;
}

bool FileManipulator::checkNameArgument(const kaArray* argument) {
    if (!kaIsChar(argument)) kaErrMsg(HostMessage::StringExpected);
    if (kaIsEmpty(argument) ? acceptsEmptyText() : kaIsCharVector(argument)) return true;
    return setError("All arguments must be one-dimensional strings.", "IllegalName");
}

bool FileManipulator::setError(std::string message, std::string_view mnemonic) {
    result_ = failure(std::move(message), nameWord_, mnemonic);
    return false;
}

bool FileManipulator::setErrorFromErrno(int error, std::string_view mnemonic) {
    return setError(std::strerror(error), mnemonic);
}

bool FileManipulator::checkPathLength(std::string_view name, std::string_view nameWord) {
    if (name.size() <= kpMaxPathLength) return true;
    result_ = failure(svXlate("Maximum path length exceeded."),
                      nameWord.empty() ? nameWord_ : nameWord, "PATH_MAX");
    return false;
}

void FileManipulator::refreshPath(const std::string& name) {
    kpSetFullnameChanged(ioIsFolder(name) ? name : kpSeparatePathName(name).folder);
}

void FileManipulator::raiseInvalidOption(const char* identifier, const std::string& word) {
    kaErrMsgIdAndTxt(identifier, "'%s' is an invalid option string.", word.c_str());
}
