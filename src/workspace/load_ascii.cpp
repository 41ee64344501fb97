// Loading a text file of numbers as one variable.

#include <algorithm>
#include <clocale>

#include "korvex/interpreter.h"
#include "korvex/kpath.h"

#include "frame/handler.h"
#include "workspace/flat_file.h"
#include "workspace/load_file.h"

namespace {

// Turns a file's base name into a variable name: "2 b-c" becomes "X2_b_c", and an empty base
// becomes "X".
std::string sanitizeVariableName(std::string base) {
    if (!utIsIdentifier(base.substr(0, 1))) base.insert(0, "X");
    // Cut after the X has gone in, so that the limit holds for the result.
    base.resize(std::min(base.size(), utMaxNameLength));
    // Works on bytes, so a character of two bytes in UTF-8 becomes two underscores.
    std::ranges::replace_if(
        base, [](unsigned char c) { return c >= 0x80 || !vlu_isalnum(c); }, '_');
    return base;
}

std::string variableNameFor(std::string_view typedName) {
    if (typedName.empty()) return "korvex";
    return sanitizeVariableName(kpChangeFileExtension(kpSeparatePathName(typedName).name, ""));
}

class LoadAscii final : public ILoadFile {
public:
    LoadAscii(ioFile stream, std::string fullName, std::string_view typedName)
        : ILoadFile(std::move(fullName)),
          stream_(std::move(stream)),
          variableName_(variableNameFor(typedName)) {}

    // The stream arrives already open.
    void open() override {}

    // The file is a single matrix, so the filter is not consulted.
    void read(const NameFilter&, LoadDestination& destination) override {
        // The sscanf by which readFlatFile converts some values follows this locale, and the
        // decimal point must be a full stop.
        std::setlocale(LC_NUMERIC, "C");
        destination.putAsciiMatrix(readFlatFile(stream_.get(), name()), variableName_);
    }

private:
    // Releasing the pointer first keeps the destructor from closing the stream a second time.
    bool close() override { return std::fclose(stream_.release()) == 0; }

    ioFile stream_;
    std::string variableName_;
};

}  // namespace

std::unique_ptr<ILoadFile> makeLoadAscii(ioFile stream, std::string fullName,
                                         std::string_view typedName) {
    return std::make_unique<LoadAscii>(std::move(stream), std::move(fullName), typedName);
}
