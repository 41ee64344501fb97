// lookfor: searching the help texts of all visible K-files for a keyword.

#include <algorithm>
#include <array>
#include <string_view>

#include "korvex/console.h"
#include "korvex/kpath.h"

#include "frame/handler.h"
#include "pathfs/help_text.h"

namespace {

/// Prints the lines that hold the keyword, as they are found.
class LookForCollector final : public HelpFinder {
public:
    explicit LookForCollector(std::string_view keyword)
        : HelpFinder("help"), keyword_(utLowerCase(keyword)) {}

    bool accept(std::string_view line) const override {
        return utLowerCase(line).find(keyword_) != std::string::npos;
    }

    void setTopic(std::string_view fileName) override {
        topic_ = kpChangeFileExtension(fileName, "");
        firstLine_ = true;
    }

    bool printCommentLine(std::string_view line) override {
        const bool isH1 = std::exchange(firstLine_, false);
        if (!accept(line)) return false;
        print(topic_ + ": " + withLineEnd(isH1 ? stripNameFromH1(topic_, line) : line));
        return true;
    }

private:
    void write(std::string_view text) override { utPuts(text); }

    std::string keyword_;
    std::string topic_;
    bool firstLine_ = false;
};

/// A contents file describes other files, and so does every file in a folder of contents.
bool isContentsPath(std::string_view path) {
    constexpr std::array<std::string_view, 3> spellings{"Contents", "CONTENTS", "contents"};
    return std::ranges::any_of(
        spellings, [path](std::string_view word) { return path.find(word) != path.npos; });
}

void searchFolder(LookForCollector& collector, const std::string& folder, bool wholeText) {
    for (const std::string& name : ioGetDirList(folder, "*.k")) {
        if (utIsInterruptPending()) return;
        const std::string path = kpCombinePathName(folder, name);
        if (isContentsPath(path)) continue;
        const bool matched = wholeText ? helpForFile(collector, path, HelpMode::Print)
                                       : printFileH1(collector, folder, name);
        if (!matched) continue;
        if (wholeText) utPuts("\n");
        ioFlush();
    }
}

void searchHelpTexts(const std::string& keyword, bool wholeText) {
    LookForCollector collector(keyword);
    utLongjmpIfInterruptPending();
    {
        const utInterruptMode deferred(utInterruptMode::Deferred);
        kpRefreshAllDirectories();
        for (const kpDir& dir : kpGetVisibleDirs(kpGetCWDName())) {
            searchFolder(collector, dir.name, wholeText);
        }
        if (!collector.foundHelp() && !utIsInterruptPending()) {
            utPrintf("%s not found.\n", keyword.c_str());
        }
    }
    utLongjmpIfInterruptPending();
}

}  // namespace

void bnFullLookforFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.minIn = 1, .maxIn = 2});
    std::optional<std::string> keyword;
    bool wholeText = false;
    for (const kaArray* argument : argumentsOf(nrhs, prhs)) {
        std::string word = stringArgument(argument);
        if (word == "-all" || word == "/all") {
            wholeText = true;
        } else {
            if (keyword) kaErrMsg(HostMessage::InvalidOption);
            keyword = std::move(word);
        }
    }
    if (keyword) searchHelpTexts(*keyword, wholeText);
}
