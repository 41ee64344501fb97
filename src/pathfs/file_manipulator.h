// What copyfile, movefile, mkdir, rmdir and fileattrib share: their arguments and their answer.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "frame/handler.h"
#include "pathfs/name_patterns.h"

/// A success may carry a message too.
struct FileManipulatorResult {
    bool succeeded = true;
    std::string message;
    std::string identifier;
};

/// Answers with status, message and identifier. Without outputs a failure is raised as an error.
void deliverResult(const FileManipulatorResult& result, int nlhs, kaArray* plhs[]);

/// One call of such a builtin. A failure of the operation is put in the result, not raised.
class FileManipulator {
public:
    virtual ~FileManipulator() = default;

    /// The first `nameCount` arguments are names, and the rest are option words.
    FileManipulatorResult execute(Arguments arguments, std::size_t nameCount);

protected:
    using Words = std::span<const std::string>;

    /// `nameWord` is the middle component of the message identifiers.
    explicit FileManipulator(std::string_view nameWord) : nameWord_(nameWord) {}

    virtual bool acceptsEmptyText() const { return false; }
    virtual void parseOptions(Words) {}
    virtual void run(Words names) = 0;

    void setResult(FileManipulatorResult result) { result_ = std::move(result); }
    /// These two return false, for the failing step to pass on.
    bool setError(std::string message, std::string_view mnemonic);
    bool setErrorFromErrno(int error, std::string_view mnemonic);

    /// The error has `nameWord` in its identifier if that is given.
    bool checkPathLength(std::string_view name, std::string_view nameWord = {});

    /// Tells the search path that the folder, or the one that holds the name, has changed.
    static void refreshPath(const std::string& name);

    [[noreturn]] static void raiseInvalidOption(const char* identifier, const std::string& word);

private:
    bool checkNameArgument(const kaArray* argument);

    std::string_view nameWord_;
    FileManipulatorResult result_;
};
