// type and dbtype: printing a file.

#include <charconv>
#include <deque>

#include "korvex/console.h"
#include "korvex/interpreter.h"
#include "korvex/io.h"

#include "frame/handler.h"
#include "pathfs/introspective_which.h"

namespace {

/// Lines count from 1; both ends are included.
struct LineRange {
    std::size_t first = 0;
    std::size_t last = SIZE_MAX;
};

enum class Style { Type, Dbtype };

ioFile openForListing(const std::string& name, Style style) {
    const bool kFileFirst = style == Style::Dbtype;
    for (const std::string_view extension : {kFileFirst ? ".k" : "", kFileFirst ? "" : ".k"}) {
        const auto path = kpFindFirstFileInAll({.name = name, .extensions = {extension}});
        if (path && ioIsRegularFile(*path)) return ioFopen(*path, "r");
    }
    return nullptr;
}

void explainMissingFile(const std::string& name) {
    switch (kdIsKorvexFile(name, callersPlace()).value_or(CodeFileKind::K)) {
        case CodeFileKind::Bdg: utPrintf(svXlate("'%s' is a BDG-file.\n"), name.c_str()); break;
        case CodeFileKind::W: utPrintf(svXlate("'%s' is a W-file.\n"), name.c_str()); break;
        case CodeFileKind::Plx: utPrintf(svXlate("'%s' is a PLX-file.\n"), name.c_str()); break;
        case CodeFileKind::K:
            kaErrMsgIdAndTxt("KORVEX:type:fileNotFound", "File '%s' not found.", name.c_str());
    }
}

/// Returns the number of lines read.
std::size_t copyLines(std::FILE* file, LineRange range, Style style) {
    const utInterruptMode deferred(utInterruptMode::Deferred);
    std::size_t count = 0;
    HostString line;
    while (count < range.last && !ioStopPrinting() && utFgets(file, line)) {
        if (++count < range.first) continue;
        if (style == Style::Dbtype) utPrintf("%-5zu ", count);
        utPuts(line);
    }
    return count;
}

void printFileLines(const std::string& name, LineRange range, Style style) {
    if (kdIsIntFcn(name) || inIsKeyword(name)) {
        utPrintf(svXlate("'%s' is a built-in function.\n"), name.c_str());
        return;
    }
    const ioFile file = openForListing(name, style);
    if (!file) return explainMissingFile(name);

    utPuts("\n");
    const std::size_t count = copyLines(file.get(), range, style);
    utLongjmpIfInterruptPending();
    if (count < range.first) {
        kaSimpleErrMsgIdAndTxt("KORVEX:dbtype:dbLineBeyondEnd",
                               "Line number(s) beyond end-of-file.");
    }
    utPuts("\n");
}

bool isRangeText(std::string_view text) {
    return text.find_first_not_of("0123456789:") == text.npos;
}

/// The number that a text begins with: 0 without one, the largest if it is too large.
std::size_t lineNumber(std::string_view text) {
    std::size_t number = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    return result.ec == std::errc::result_out_of_range ? SIZE_MAX : number;
}

LineRange parseRange(std::string_view text) {
    if (text.empty()) return {};
    const std::size_t colon = text.find(':');
    const LineRange range{lineNumber(text),
                          lineNumber(colon == text.npos ? text : text.substr(colon + 1))};
    if (!isRangeText(text) || range.first == 0 || range.first > range.last) {
        kaErrMsg(HostMessage::InvalidOption);
    }
    return range;
}

/// Takes the file's name from either end of the words. Without one, the file is the running one.
std::optional<std::string> takeFileName(std::deque<std::string>& words) {
    std::optional<std::string> name;
    if (!words.empty() && !isRangeText(words.front())) {
        name = words.front();
        words.pop_front();
    } else if (!words.empty() && !isRangeText(words.back())) {
        name = words.back();
        words.pop_back();
    } else if (const auto frame = inGetCurrentKFrameFileLine()) {
        name = kpChangeFileExtension(frame->file, ".k");
    }
    return name;
}

}  // namespace

void bnTypeFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.minIn = 1, .maxIn = unlimited});
    for (const kaArray* argument : argumentsOf(nrhs, prhs)) {
        if (const std::string name = stringArgument(argument); !name.empty()) {
            printFileLines(name, {}, Style::Type);
        }
    }
}

void bnDbtypeFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxIn = 4});
    std::deque<std::string> words;
    for (const kaArray* argument : argumentsOf(nrhs, prhs)) {
        words.push_back(stringArgument(argument));
    }
    const auto name = takeFileName(words);
    if (!name) return;
    std::string range;
    for (const std::string& word : words) range += word;
    printFileLines(*name, parseRange(range), Style::Dbtype);
}
