// Loading from a data file, or from a controlling process over standard input.

#include <cstdio>

#include "korvex/console.h"
#include "korvex/interpreter.h"
#include "korvex/wkd.h"

#include "workspace/file_names.h"
#include "workspace/load_file.h"

namespace {

// Only a warning: the variable is left out, and the load does not fail for it.
void warnTooLarge(const wkdVariable& variable) {
    kaWarningMsgIdAndTxt("KORVEX:load:save:VariableTooBigForArch",
                         "Variable '%s' is too large for this architecture.\nSkipping...",
                         variable.name.c_str());
}

void warnOfUnknownClasses(const wkdVariable& variable) {
    // One warning for each class, so a variable with two unknown classes gives two; its value is
    // still loaded.
    for (const std::string& className : variable.unknownClasses) {
        kaWarningMsgIdAndTxt("KORVEX:load:cannotInstantiateLoadedVariable",
                             "Variable '%s' originally saved as a %s cannot be instantiated as an "
                             "object and will be read in as a %s.",
                             variable.name.c_str(), className.c_str(),
                             kaClassIdToName(ClassId::Struct));
    }
}

void warnNotFound(const Request& request) {
    if (request.isPattern()) {
        kaWarningMsgIdAndTxt("KORVEX:load:variablePatternNotFound",
                             "Variable matching '%s' not found.", request.text.c_str());
    } else {
        kaWarningMsgIdAndTxt("KORVEX:load:variableNotFound", "Variable '%s' not found.",
                             request.text.c_str());
    }
}

// If "end" is a keyword, the variable arrives as "end_", since code could not refer to it by the
// old name.
std::string avoidKeyword(const std::string& name) {
    if (!inIsKeyword(name)) return name;
    const std::string renamed = name + '_';
    kaWarningMsgIdAndTxt(
        "KORVEX:load:loadingKeywordVariable",
        "Variable '%s' has the same name as a keyword.  It will be loaded as '%s'.", name.c_str(),
        renamed.c_str());
    return renamed;
}

// Reads a data file by way of its directory. LoadStdinWKD replaces open and read but shares the
// handle and the way it is closed.
class LoadWKD : public ILoadFile {
public:
    using ILoadFile::ILoadFile;

    void open() override {
        file_ = wkdOpen(name(), "r");
        if (!file_) {
            kaErrMsgIdAndTxt("KORVEX:load:notBinaryFile",
                             "Unable to read WKD-file %s: not a binary WKD-file.\n"
                             "Try LOAD -ASCII to read as text.",
                             name().c_str());
        }
    }

    void read(const NameFilter& filter, LoadDestination& destination) override {
        // The directory is judged before any variable is read, so an incomplete one raises its
        // error while the destination is still untouched.
        const wkdDirectory directory = wkdGetDir(*file_);
        if (!directory.complete) {
            kaErrMsgIdAndTxt("KORVEX:load:unableToReadWkdFile",
                             "Unable to read WKD-file %s\n\nFile may be corrupt.", name().c_str());
        }

        // Goes by the entries of the file and not by the requests, so that x1 is loaded once even
        // if both x1 and x* ask for it.
        for (const wkdVariableInfo& entry : directory.variables) {
            if (filter.nameMatches(entry.name)) {
                loadOneVariable(wkdGetVariable(*file_, entry.name), destination);
            }
        }

        // Compares with the directory, not with what was loaded. A variable skipped as too large
        // therefore gets no second warning that it was not found.
        for (const Request& request : filter.requests()) {
            const auto matches = [&](const auto& entry) { return request.matches(entry.name); };
            if (std::ranges::none_of(directory.variables, matches)) warnNotFound(request);
        }
    }

protected:
    wkdHandle file_;

private:
    void loadOneVariable(wkdVariable variable, LoadDestination& destination) const {
        // Must come before the test for a missing value, which ends the whole load, whereas a
        // variable that is too large is merely skipped.
        if (variable.error == wkdError::TooLarge) return warnTooLarge(variable);
        if (!variable.value) cantReadFile(name());
        warnOfUnknownClasses(variable);
        destination.putVariable(std::move(variable.value), avoidKeyword(variable.name),
                                variable.global);
    }

    bool close() override { return wkdClose(std::move(file_)); }
};

/// Takes one variable, between two acknowledgements on the process's own standard output.
class LoadStdinWKD final : public LoadWKD {
public:
    // This name appears if closing fails; the read errors below use stdioName.
    LoadStdinWKD() : LoadWKD("stdin") {}

    void open() override {
        // Sent before the first read of standard input, so that the process at the other end can
        // wait for it before sending data.
        acknowledge("flushed_stdout\nack load stdio\n");
        file_ = wkdCreateWKDFile(stdin, "r");
        if (!file_) {
            kaErrMsgIdAndTxt("KORVEX:load:unableToReadWkdFileFromStdio",
                             "Unable to read WKD from STDIO.  Unknown error.");
        }
    }

    void read(const NameFilter& filter, LoadDestination& destination) override {
        // Whatever variable comes is stored under its own name; the filter matters only when there
        // is no value.
        wkdVariable variable = wkdGetNextVariable(*file_);
        if (variable.value) {
            warnOfUnknownClasses(variable);
            destination.putVariable(std::move(variable.value), variable.name, variable.global);
            // Sent once the destination has the variable, so an error while storing it leaves this
            // line out.
            acknowledge("ack load finished\n");
        } else if (variable.error == wkdError::TooLarge) {
            warnTooLarge(variable);
        } else if (variable.error == wkdError::Damaged ||
                   (filter.requests().empty() && inputGoesOn()) || std::ferror(stdin)) {
            cantReadFile(stdioName);
        }
    }

private:
    static void acknowledge(const char* lines) {
        // The host's own pending output goes first, so that it cannot land behind the
        // acknowledgement. The fflush below is needed because stdout is buffered when it is a
        // pipe.
        ioFlush();
        std::fputs(lines, stdout);
        std::fflush(stdout);
    }

    // Looks one byte ahead and puts it back, waiting if none has arrived. At the end of input,
    // ungetc refuses EOF and returns it, so the result is false.
    static bool inputGoesOn() { return std::ungetc(std::getc(stdin), stdin) != EOF; }
};

}  // namespace

std::unique_ptr<ILoadFile> makeLoadWKD(std::string fullName) {
    return std::make_unique<LoadWKD>(std::move(fullName));
}

std::unique_ptr<ILoadFile> makeLoadStdinWKD() {
    return std::make_unique<LoadStdinWKD>();
}
