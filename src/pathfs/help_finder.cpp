#include "pathfs/help_finder.h"

#include <algorithm>

#include "korvex/kpath.h"
#include "korvex/services.h"
#include "korvex/unicode.h"

namespace {

constexpr std::size_t topicColumns = 30;

/// Whether the name, as a word of a command, stands for nothing but itself.
bool isPlainWord(std::string_view name) {
    const auto isPlain = [](unsigned char c) {
        return c >= 0x80 || vlu_isalnum(c) ||
               std::string_view("_./+-@").find(c) != std::string::npos;
    };
    return std::ranges::all_of(name, isPlain) && name.find("...") == name.npos;
}

/// The name as it may stand within markup, with `quote` for each single quote.
std::string escaped(std::string_view name, std::string_view quote) {
    std::string text;
    for (const char c : name) {
        switch (c) {
            case '\'': text += quote; break;
            case '"': text += "&quot;"; break;
            case '<': text += "&lt;"; break;
            case '>': text += "&gt;"; break;
            case '&': text += "&amp;"; break;
            // No quoted text can hold these, and they would begin another statement.
            case '\n':
            case '\r': text += '?'; break;
            default: text += c;
        }
    }
    return text;
}

}  // namespace

std::string HelpFinder::hyperlink(std::string_view name) const {
    if (hotlinkCommand_.empty()) return std::string(name);
    const std::string label = escaped(name, "'");
    const std::string argument =
        isPlainWord(name) ? " " + label : "('" + escaped(name, "''") + "')";
    return "<a href=\"korvex:" + hotlinkCommand_ + argument + "\">" + label + "</a>";
}

std::string HelpFinder::formatTopicName(std::string_view name) const {
    std::string text = hyperlinks_ ? hyperlink(name) : std::string(name);
    return text.append(topicColumns - std::min(name.size(), topicColumns), ' ');
}

void HelpCollector::setTopic(std::string_view fileName) {
    if (!foundHelp()) return;
    setPending(utSprintf(svXlate("\n\n%s is both a directory and a function.\n\n"),
                         kpChangeFileExtension(fileName, "").c_str()));
}

void HelpCollector::flushPending() {
    if (!pending_.empty()) print(std::exchange(pending_, {}));
}

bool HelpCollector::printCommentLine(std::string_view line) {
    print(" ");
    print(line);
    return true;
}

void HelpCollector::printOverload(std::string_view name) {
    if (!std::exchange(overloadHeaderPrinted_, true)) print(svXlate("\n    Overloaded methods:\n"));
    print("       " + hyperlink(name) + "\n");
}
