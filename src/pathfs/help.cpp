// help: the text for a topic, from the files and folders of the search path.

#include "korvex/interpreter.h"
#include "korvex/kpath.h"

#include "frame/handler.h"
#include "frame/registration.h"
#include "pathfs/help_overloads.h"
#include "pathfs/help_text.h"

namespace {

/// Takes a topic of the form `file>subfunction`.
bool helpForSubfunctionTopic(HelpFinder& sink, const std::string& topic, HelpMode mode) {
    const std::size_t separator = topic.find('>');
    return helpForSubfunction(sink, topic.substr(0, separator) + ".k", topic.substr(separator + 1),
                              mode);
}

bool namesSubfunction(const std::string& topic) {
    return topic.find('>') != topic.npos;
}

/// The folder from which names are seen: that of whoever called the help tools, if they are
/// running.
std::string contextFolder() {
    const std::string tools = kpCombinePathName(svKorvexRoot(), "toolbox/korvex/helptools/");
    const auto frames = inQueryKfunctionStack(SIZE_MAX);
    const auto helpFrame = std::ranges::find(frames, tools + "help.k", &inStackFrame::file);
    const auto caller = std::find_if(helpFrame, frames.end(), [&](const inStackFrame& frame) {
        return !frame.file.starts_with(tools);
    });
    return caller == frames.end() ? kpGetCWDName() : kpSeparatePathName(caller->file).folder;
}

bool hasContents(const std::string& folder) {
    const ioFile file = openHelpFile(folder, contentsFileName);
    return file && std::fgetc(file.get()) != EOF;
}

class HelpRequest {
public:
    HelpRequest(std::string topic, std::string hotlinkCommand)
        : topic_(std::move(topic)), collector_(std::move(hotlinkCommand)) {}

    std::string_view runHelpRequest() {
        if (topic_.empty()) {
            printHelpTopics();
        } else if (namesSubfunction(topic_)) {
            helpForSubfunctionTopic(collector_, topic_, HelpMode::Print);
        } else {
            const std::string context = contextFolder();
            showFolders(context);
            showFile(context);
            if (!collector_.foundHelp()) listRemainingFolders();
            addOverloads(collector_, topic_);
        }
        return collector_.text();
    }

    /// Whether the answer holds no text that an author wrote as a whole, only generated listings.
    bool answeredByListing() const { return answeredByListing_; }

private:
    enum class Listing { Package, Class };

    void printHelpTopics() {
        collector_.print(svXlate("HELP topics:\n\n"));
        for (const std::string& folder : kpGetPathDirs()) {
            const auto [parent, name] = kpSeparatePathName(folder);
            const std::string label = kpCombinePathName(kpSeparatePathName(parent).name, name);
            if (const ioFile contents = openHelpFile(folder, contentsFileName)) {
                extractH1Line(collector_, contents.get(), label);
            } else if (!ioGetDirList(folder, "*.k").empty() ||
                       !ioGetDirList(folder, "@*").empty()) {
                collector_.print(collector_.formatTopicName(label) + " - " +
                                 svXlate("(No table of contents file)\n"));
            }
        }
        answeredByListing_ = true;
    }

    void showFolders(const std::string& context) {
        bool listed = false, described = false;
        for (const kpDir& dir : kpFindDirs(topic_, PathCase::Ignored)) {
            if (!isShownAtOnce(dir, context)) continue;
            if (const ioFile contents = openHelpFile(dir.name, contentsFileName)) {
                extractHelpText(collector_, contents.get());
                described = true;
            } else {
                listFolder(dir.name, Listing::Package);
                listed = true;
            }
        }
        answeredByListing_ = listed && !described;
    }

    /// Class and package folders that do not describe themselves are put aside for later. The
    /// current folder is never shown by its name.
    bool isShownAtOnce(const kpDir& dir, const std::string& context) {
        if (dir.type == DirType::Current) return false;
        if (dir.type == DirType::Private) return kpGetParentDir(dir).name == context;
        if (dir.type != DirType::Class && dir.type != DirType::Package) return true;
        if (dir.type == DirType::Class && !holdsClasses(dir.name)) {
            classFolders_.push_back(dir.name);
            return false;
        }
        if (hasContents(dir.name)) return true;
        deferredFolders_.push_back(dir.name);
        return false;
    }

    void showFile(const std::string& context) {
        const auto path = kpFindFirstFileVisibleToDir(
            context, {.name = topic_,
                      .extensions = {topic_.ends_with(".k") ? "" : ".k"},
                      .letterCase = PathCase::Ignored});
        if (helpForFile(collector_, path.value_or(topic_), HelpMode::Print)) {
            answeredByListing_ = false;
        }
        collector_.clearPending();
    }

    void listRemainingFolders() {
        collector_.disableHyperlinks();
        for (const std::string& folder : deferredFolders_) listFolder(folder, Listing::Package);
        if (collector_.foundHelp()) return;
        for (const std::string& folder : classFolders_) listFolder(folder, Listing::Class);
    }

    void listFolder(const std::string& folder, Listing listing) {
        const std::string title = kpQualifiedName(folder);
        if (listing == Listing::Class) {
            collector_.setPending(utSprintf(svXlate("%s methods:\n\n"), title.c_str()));
        } else {
            collector_.setPending(utSprintf(svXlate("Contents of %s:\n\n"), title.c_str()));
            for (const std::string& entry : ioGetDirList(folder, "@*")) {
                printFileH1(collector_, kpCombinePathName(folder, entry), entry.substr(1) + ".k");
            }
        }
        for (const std::string& file : ioGetDirList(folder, "*.k")) {
            printFileH1(collector_, folder, file);
        }
        collector_.clearPending();
    }

    std::string topic_;
    HelpCollector collector_;
    bool answeredByListing_ = false;
    std::vector<std::string> deferredFolders_;
    std::vector<std::string> classFolders_;
};

struct HelpArguments {
    std::string topic;
    std::string hotlinkCommand;
    bool justChecking = false;
};

bool looksLikeOperator(std::string_view word) {
    return word.size() < 4 && std::ranges::none_of(lcp_to_utf16(word), vlu_isalnum);
}

HelpArguments readArguments(Arguments arguments) {
    HelpArguments read;
    bool commandFollows = false;
    for (const kaArray* argument : arguments) {
        const auto word = kaArray2String(argument);
        if (!word) kaErrMsg(HostMessage::InvalidOption);
        if (std::exchange(commandFollows, false)) {
            read.hotlinkCommand = *word;
        } else if (looksLikeOperator(*word)) {
            read.topic = "ops";
        } else if (word == "-hotlink") {
            commandFollows = true;
        } else if (word == "-justChecking") {
            read.justChecking = true;
        } else if (read.topic.empty()) {
            read.topic = *word;
        }
    }
    return read;
}

bool hasHelp(const std::string& topic) {
    HelpCollector unused("");
    return namesSubfunction(topic) ? helpForSubfunctionTopic(unused, topic, HelpMode::CheckOnly)
                                   : helpForFile(unused, topic, HelpMode::CheckOnly);
}

}  // namespace

void bnHelpFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 2, .maxIn = 3});
    const HelpArguments arguments = readArguments(argumentsOf(nrhs, prhs));
    if (arguments.justChecking) {
        plhs[0] = kaCreateLogicalScalar(hasHelp(arguments.topic));
        return;
    }
    HelpRequest request(arguments.topic, arguments.hotlinkCommand);
    plhs[0] = kaCreateString(request.runHelpRequest());
    if (nlhs > 1) {
        plhs[1] =
            kaCreateLogicalScalar(!arguments.hotlinkCommand.empty() && request.answeredByListing());
    }
}

void registerHelpSettings() {
    constexpr std::string_view name = "SearchXCDClassesForHelp";
    if (!svIsFeatureRegistered(name)) svRegisterOneArg(name, 0, nullptr);
}
