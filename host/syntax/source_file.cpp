/*
 * Loads K source into memory: findSourceFile() resolves a name to a path and passes it to
 * readText(), and a failure in either comes back as an empty optional.
 */
#include "syntax/source_file.h"

#include "korvex/io.h"
#include "korvex/kpath.h"
#include "korvex/ut.h"

namespace korvex::syntax {

std::optional<std::string> readText(const std::string& path) {
    const ioFile file = ioFopen(path, "r");
    if (!file) return std::nullopt;
    HostString text;
    char block[4096];
    while (const std::size_t count = std::fread(block, 1, sizeof block, file.get())) {
        text.append(block, count);
    }
    // fread returns 0 both at the end of a file and on an error; this check keeps a partly read
    // file from passing as whole.
    if (std::ferror(file.get())) return std::nullopt;
    return std::string(text);
}

std::optional<SourceFile> findSourceFile(std::string_view name) {
    auto path = kpFindFirstFileInAll({.name = name, .extensions = {".k", ""}});
    if (!path || !ioIsRegularFile(*path)) return std::nullopt;
    auto text = readText(*path);
    if (!text) return std::nullopt;
    return SourceFile{std::move(*path), std::move(*text)};
}

std::string cannotRead(std::string_view name) {
    return "The file '" + std::string(name) + "' cannot be read.";
}

}  // namespace korvex::syntax
