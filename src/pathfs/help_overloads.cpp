#include "pathfs/help_overloads.h"

#include <algorithm>
#include <set>

#include "korvex/oxs.h"
#include "korvex/services.h"
#include "korvex/unicode.h"

#include "pathfs/help_text.h"
#include "pathfs/introspective_which.h"

namespace {

/// One name, or two joined by a dot.
bool mayHaveOverloads(std::string_view topic) {
    const auto fits = [](unsigned char c) {
        return c == '_' || c == '.' || (c < 0x80 && vlu_isalnum(c));
    };
    return std::ranges::all_of(topic, fits) && std::ranges::count(topic, '.') <= 1;
}

bool isPublicMethod(const std::string& className, std::string_view name) {
    const oxs::COSClass* cls = oxs::COSClass::getClass(className);
    if (!cls || cls->info().isHidden()) return false;
    return std::ranges::any_of(cls->findMethods(name), [](const auto& method) {
        return method->isVisible() && method->getMemberAccess() == oxs::MemberAccess::Public;
    });
}

class Overloads {
public:
    Overloads(HelpCollector& collector, const std::string& topic)
        : collector_(collector), topic_(topic) {}

    void overloadForFile(const std::string& path) {
        std::string name = kpQualifiedName(path);
        // The topic's own file, or the constructor of its class.
        if (name.starts_with(topic_ + '.') || name.starts_with(topic_ + '/')) return;
        if (kpCodeFileKind(name) != CodeFileKind::K) return;
        name = kpChangeFileExtension(name, "");
        const std::size_t slash = name.rfind('/');
        if (slash != name.npos && holdsClasses(kpSeparatePathName(path).folder)) name[slash] = '.';
        addOverloadHelp(path, "", name);
    }

    /// A method of the class system has no K code. Its help is a file in its class's folder, or
    /// else a subfunction of the file that has the name of its class.
    void classMethodHelp(const std::string& className) {
        const std::string name = className + "/" + topic_;
        const auto find = [](std::string_view file) {
            return kpFindFirstFileVisibleToDir("", {.name = file, .extensions = {".k"}});
        };
        const auto ownFile = find(name);
        if (!isPublicMethod(className, topic_)) {
            if (ownFile) seen_.insert(*ownFile);
        } else if (ownFile) {
            addOverloadHelp(*ownFile, "", name);
        } else if (const auto classFile = find(className)) {
            addOverloadHelp(*classFile, topic_, name);
        }
    }

private:
    void addOverloadHelp(const std::string& path, std::string_view subfunction,
                         const std::string& name) {
        if (!seen_.insert(path).second) return;
        const auto help = [&](HelpMode mode) {
            return subfunction.empty() ? helpForFile(collector_, path, mode)
                                       : helpForSubfunction(collector_, path, subfunction, mode);
        };
        if (!collector_.foundHelp()) {
            collector_.setPending(utSprintf(svXlate(" --- help for %s ---\n\n"), name.c_str()));
            help(HelpMode::Print);
            collector_.clearPending();
        } else if (help(HelpMode::CheckOnly)) {
            collector_.printOverload(name);
        }
    }

    HelpCollector& collector_;
    const std::string& topic_;
    std::set<std::string> seen_;
};

}  // namespace

void addOverloads(HelpCollector& collector, const std::string& topic) {
    if (!mayHaveOverloads(topic)) return;
    Overloads overloads(collector, topic);
    for (const kdEntry& entry : runWhich(topic)) {
        if (entry.kind == FunctionKind::FolderMethod) overloads.overloadForFile(entry.path);
        if (entry.kind == FunctionKind::ClassMethod) overloads.classMethodHelp(entry.className);
    }
}

bool holdsClasses(const std::string& folder) {
    return ioIsRegularFile(kpCombinePathName(folder, "schema.k")) ||
           !ioGetDirList(folder, "@*").empty();
}
