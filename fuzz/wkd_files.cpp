// Data files. Chance never hits a checksum, so the first byte says how much the target fills in:
//   'v'   the rest is a length byte, the description of one variable, and its contents;
//   'r'   the rest is records, which get their checksums and a header;
//   else  the input is the file.
#include <cstdlib>
#include <string>

#include "korvex/io.h"
#include "korvex/wkd.h"

#include "target.h"
#include "workspace/forgery.h"

namespace korvex::fuzz {
namespace {

std::string fileFrom(std::string_view input) {
    if (input.starts_with('r')) return forgery::file(input.substr(1));
    if (!input.starts_with('v') || input.size() < 2) return std::string(input);
    const std::string_view description = input.substr(2, static_cast<unsigned char>(input[1]));
    return forgery::file(forgery::record(description, input.substr(2 + description.size())));
}

void readAsStream() {
    const ioFile stream = ioFopen("input.wkd", "rb");
    const wkdHandle file = wkdCreateWKDFile(stream.get(), "r");
    while (file && wkdGetNextVariable(*file).value) continue;
}

}  // namespace

void fuzzOne(std::string_view input) {
    const Builtin load("load");
    const ArrayPtr name = textArray("input.wkd");
    writeBytes("input.wkd", fileFrom(input));
    readAsStream();
    Builtin("whos").call(0, {textArray("-file"), name});
    const ArrayPtr variables = load({name});

    // Saving walks all that was built, and what it writes must be sound.
    Builtin("save").call(0, {name, textArray("-v7.3"), textArray("-fromstruct"), variables});
    try {
        load({name});
    } catch (const Vantrel::System::IUserException& error) {
        if (error.identifier() != "KORVEX:outOfMemory") std::abort();
    }
}

}  // namespace korvex::fuzz
