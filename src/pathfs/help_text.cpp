#include "pathfs/help_text.h"

#include <algorithm>
#include <optional>

#include "korvex/kpath.h"
#include "korvex/regex.h"
#include "korvex/services.h"
#include "korvex/unicode.h"

namespace {

constexpr std::string_view whiteSpace = " \t\n\v\f\r";
constexpr std::string_view ellipsis = "...";
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

std::string_view from(std::string_view text, std::size_t position) {
    return text.substr(std::min(position, text.size()));
}

std::string_view skipSpace(std::string_view text) {
    return from(text, text.find_first_not_of(whiteSpace));
}

/// Its one token is the function's name.
std::string functionLinePattern() {
    const std::string name = "[a-zA-Z][a-zA-Z0-9_]*";
    // A separator can be read in one way only, or a failing match would try every combination.
    const std::string outputList =
        R"(\[\s*(?:)" + name + R"((?:(?:\s*,\s*|\s+))" + name + R"()*\s*)?\])";
    const std::string inputList = R"(\(\s*(?:)" + name + R"(\s*(?:,\s*)" + name + R"(\s*)*)?\))";
    return R"(^\s*function\s+(?:(?:)" + outputList + "|" + name + R"()\s*=\s*)?()" + name +
           R"()\s*(?:)" + inputList + R"(\s*)?(?:[,;%]|$))";
}

/// The name that a function line defines; empty for any other line.
std::string definedName(std::string_view line) {
    if (!skipSpace(line).starts_with("function")) return {};
    static const RE_Tree functionLine(functionLinePattern());
    const std::u16string text = lcp_to_utf16(line);
    RE_Results results;
    return functionLine.match(text, 0, results) ? utf16_to_lcp(results.tokens()[0].in(text)) : "";
}

/// Moves through a K-file to a comment block, and then through the block.
class HelpReader {
public:
    explicit HelpReader(std::FILE* file) : file_(file) {}

    /// Moves to the first line of the block that opens the file or follows its first statement.
    bool findFileHelp() {
        if (!readCommentLine(Blank::Skip)) {
            if (line_.find('\'') != line_.npos) return false;
            while (line_.find(ellipsis) < line_.find('%')) readLine();
            if (!readCommentLine(Blank::Skip)) return false;
        }
        return skipEmptyComments();
    }

    /// Moves to the first line of the block that follows the function line of `name`.
    bool findFunctionHelp(std::string_view name) {
        for (HostString statement; readStatement(statement);) {
            if (definedName(statement) == name) {
                return readCommentLine(Blank::Skip) && skipEmptyComments();
            }
        }
        return false;
    }

    /// The current line of the block, from after its `%` to after its line end.
    std::string_view comment() const { return comment_; }
    bool nextComment() { return readCommentLine(Blank::Stop); }

private:
    enum class Blank { Skip, Stop };

    bool readLine() {
        utLongjmpIfInterruptPending();
        const bool read = utFgets(file_, line_);
        if (std::exchange(atStart_, false) && line_.starts_with(byteOrderMark)) {
            line_.erase(0, byteOrderMark.size());
        }
        return read;
    }

    bool readCommentLine(Blank blank) {
        while (readLine() && blank == Blank::Skip && skipSpace(line_).empty()) {
        }
        const std::string_view text = skipSpace(line_);
        comment_ = from(text, 1);
        return text.starts_with('%');
    }

    bool skipEmptyComments() {
        while (skipSpace(comment_).empty()) {
            if (!nextComment()) return false;
        }
        if (comment_.starts_with('%')) comment_.remove_prefix(1);
        return true;
    }

    /// Reads a line together with those that continue it.
    bool readStatement(HostString& statement) {
        statement.clear();
        while (readLine()) {
            statement.append(line_, 0, line_.find_last_not_of(whiteSpace) + 1);
            if (!statement.ends_with(ellipsis)) return true;
            statement.resize(statement.size() - ellipsis.size());
        }
        return !statement.empty();
    }

    std::FILE* file_;
    HostString line_;
    std::string_view comment_;
    bool atStart_ = true;
};

bool printBlock(HelpFinder& sink, HelpReader& reader) {
    sink.flushPending();
    bool printed = false;
    do {
        printed |= sink.printCommentLine(reader.comment());
    } while (reader.nextComment());
    return printed;
}

bool printH1Line(HelpFinder& sink, std::string_view name, std::string_view text) {
    if (!sink.accept(text)) return false;
    sink.print(sink.formatTopicName(name) + " - " + withLineEnd(stripNameFromH1(name, text)));
    return true;
}

ioFile openRegularFile(std::string_view path) {
    return ioIsRegularFile(path) ? ioFopen(path, "r") : nullptr;
}

}  // namespace

ioFile openHelpFile(std::string_view folder, std::string_view name) {
    if (const std::string language = svLookInSubdirectory(); language != "en") {
        const std::string subfolder = kpCombinePathName(folder, language);
        if (ioFile file = openRegularFile(kpCombinePathName(subfolder, name))) return file;
    }
    return openRegularFile(kpCombinePathName(folder, name));
}

bool extractHelpText(HelpFinder& sink, std::FILE* file) {
    HelpReader reader(file);
    return reader.findFileHelp() && printBlock(sink, reader);
}

bool extractH1Line(HelpFinder& sink, std::FILE* file, std::string_view name) {
    HelpReader reader(file);
    if (!reader.findFileHelp()) return false;
    sink.flushPending();
    return printH1Line(sink, name, reader.comment());
}

bool printFileH1(HelpFinder& sink, std::string_view folder, std::string_view fileName) {
    const ioFile file = openHelpFile(folder, fileName);
    return file && extractH1Line(sink, file.get(), kpChangeFileExtension(fileName, ""));
}

bool helpForFile(HelpFinder& sink, std::string_view path, HelpMode mode) {
    const auto [folder, name] = kpSeparatePathName(path);
    const ioFile file = openHelpFile(folder, name);
    if (!file) return false;
    if (mode == HelpMode::CheckOnly) return HelpReader(file.get()).findFileHelp();
    sink.setTopic(name);
    return extractHelpText(sink, file.get());
}

bool helpForSubfunction(HelpFinder& sink, std::string_view path, std::string_view name,
                        HelpMode mode) {
    const ioFile file = openRegularFile(path);
    if (!file || name.empty()) return false;
    HelpReader reader(file.get());
    return reader.findFunctionHelp(name) &&
           (mode == HelpMode::CheckOnly || printBlock(sink, reader));
}

std::string_view stripNameFromH1(std::string_view name, std::string_view text) {
    text = skipSpace(text);
    if (!utEqualsIgnoringCase(text.substr(0, name.size()), name)) return text;
    text = skipSpace(from(text, text.find_first_of(whiteSpace)));
    return text.starts_with('-') ? skipSpace(text.substr(1)) : text;
}

std::string withLineEnd(std::string_view text) {
    return std::string(text).append(text.ends_with('\n') ? "" : "\n");
}
