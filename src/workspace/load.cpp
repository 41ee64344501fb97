// The builtin load: its arguments, and the choice of a reader.

#include <cerrno>

#include "korvex/kpath.h"

#include "frame/handler.h"
#include "workspace/file_names.h"
#include "workspace/load_file.h"
#include "workspace/options.h"

// Comes after a successful read, so that a failing close ends the load with an error instead of
// passing unnoticed.
void ILoadFile::closeChecked() {
    if (!close()) {
        kaErrMsgIdAndTxt("KORVEX:load:errorClosingFile", "Error closing file %s.", name_.c_str());
    }
}

void cantReadFile(const std::string& name) {
    kaErrMsgIdAndTxt("KORVEX:load:cantReadFile", "Can't read file %s.", name.c_str());
}

namespace {

struct LoadArguments {
    std::string typedName;  ///< Empty for the default file.
    NameFilter filter;
    FileFormat format = FileFormat::Unspecified;
};

// The first text that is no option names the file, and later ones are requests. So "a.wkd",
// "-regexp", "^x" gives the file a.wkd and one regular expression. Of several format options the
// last one counts.
LoadArguments parseArguments(Arguments arguments) {
    LoadArguments parsed;
    std::vector<std::string> requests;
    bool regexp = false;
    for (const kaArray* argument : arguments) {
        std::string text = stringArgument(argument);
        if (const auto word = optionWord(text)) {
            if (*word == "ascii") {
                parsed.format = FileFormat::Ascii;
            } else if (*word == "wkd") {
                parsed.format = FileFormat::Wkd;
            } else if (*word == "regexp") {
                regexp = true;
            } else {
                kaErrMsg(HostMessage::InvalidOption);
            }
        } else if (!parsed.typedName.empty()) {
            requests.push_back(std::move(text));
        } else if (text.empty()) {
            kaErrMsgIdAndTxt("KORVEX:load:emptyFileName", "File name is empty.");
        } else {
            parsed.typedName = std::move(text);
        }
    }
    // Built after the loop because -regexp governs all requests, also those that stand before it.
    parsed.filter = NameFilter(requests, regexp);
    return parsed;
}

// An empty name stays empty, which later selects the default file. A name that the search does not
// find is only expanded, so that the open that follows can report the reason.
std::string lookUp(const std::string& typedName) {
    if (typedName.empty()) return "";
    checkFileNameLength(typedName);
    return findDataFile(typedName, /*mustBeReadable=*/true).value_or(ioExpandFileName(typedName));
}

ioOpenedFile openForReading(const std::string& fileName, FileFormat format) {
    std::string target = fileName.empty() ? defaultFileName : fileName;
    // Just one dot goes: "data." is opened as "data".
    if (target.ends_with('.')) target.pop_back();
    ioOpenedFile opened = ioFopenPathName(target, "rb");

    const std::string extended = ioAddFilenameExt(target, wkdExtension);
    // With -ascii or -wkd the name is taken as it is, and no extension is tried.
    if (!opened.file && format == FileFormat::Unspecified && extended != target) {
        // That a second guess does not exist says nothing of why the first could not be opened.
        ioOpenedFile second = ioFopenPathName(extended, "rb");
        // A second open that succeeds, or fails for another reason such as EACCES, replaces the
        // first together with its error.
        if (second.error != ENOENT) opened = std::move(second);
    }
    // Must precede the next line, which raises its own error for whatever stream is missing.
    if (opened.error == EISDIR) cantReadFile(kpFullPath(target).value_or(target));
    if (!opened.file) reportOpenFailure(fileName, "KORVEX:load:", "read", opened.error);
    if (fileName.empty()) utPrintf(svXlate("\nLoading from: %s\n\n"), target.c_str());
    return opened;
}

std::unique_ptr<ILoadFile> makeLoader(const std::string& fileName, const LoadArguments& arguments) {
    if (fileName == stdioName) return makeLoadStdinWKD();
    auto [stream, fullName, error] = openForReading(fileName, arguments.format);
    // Without an option the ending decides, and its case counts: a.wkd is a data file, while a.txt
    // and a.WKD are read as text. With -ascii even a.wkd is text.
    if (arguments.format == FileFormat::Wkd ||
        (arguments.format == FileFormat::Unspecified && hasWkdExtension(fullName))) {
        // Only the full name goes on, because LoadWKD opens the file by name. The stream has shown
        // that the file can be opened and ends with this function.
        return makeLoadWKD(std::move(fullName));
    }
    return makeLoadAscii(std::move(stream), std::move(fullName), arguments.typedName);
}

void runLoadFile(const std::string& fileName, const LoadArguments& arguments,
                 LoadDestination& destination) {
    // Checked again although lookUp has checked the typed name, since the search or the expansion
    // may have made it longer.
    checkFileNameLength(fileName);
    const std::unique_ptr<ILoadFile> loader = makeLoader(fileName, arguments);
    loader->open();
    loader->read(arguments.filter, destination);
    loader->closeChecked();
}

}  // namespace

void bnLoadFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .maxIn = unlimited});
    const LoadArguments arguments = parseArguments(argumentsOf(nrhs, prhs));
    const std::string fileName = lookUp(arguments.typedName);
    if (nlhs == 0) {
        WorkspaceDestination workspace;
        runLoadFile(fileName, arguments, workspace);
    } else {
        LHSDestination output;
        runLoadFile(fileName, arguments, output);
        // The output is handed to the host only after reading and closing have succeeded; until
        // then the destination owns it, and an error sets no output.
        plhs[0] = output.release();
    }
}
