#include "pathfs/name_patterns.h"

#include <algorithm>

#include "korvex/kpath.h"
#include "korvex/ut.h"

namespace {

bool hasStar(std::string_view text) {
    return text.find('*') != text.npos;
}

/// The depth is bounded, since the system reads no name longer than PATH_MAX.
void appendTree(NameList& names, const std::string& root) {
    utLongjmpIfInterruptPending();
    if (const auto status = ioGetLinkStatus(root); status && status->isFolder()) {
        for (const std::string& entry : entriesMatching(root, "*")) appendTree(names, entry);
    }
    names.push_back(root);
}

NameList matchComponent(const NameList& folders, std::string_view component) {
    NameList matches;
    for (const std::string& folder : folders) {
        utLongjmpIfInterruptPending();
        if (!hasStar(component)) {
            std::string name = kpCombinePathName(folder, component);
            if (ioGetLinkStatus(name)) matches.push_back(std::move(name));
            continue;
        }
        for (std::string& name : entriesMatching(folder, component)) {
            if (component.starts_with('.') || !kpSeparatePathName(name).name.starts_with('.')) {
                matches.push_back(std::move(name));
            }
        }
    }
    return matches;
}

}  // namespace

NormalizedName normalizeName(std::string_view typed) {
    if (typed.empty()) return {};
    std::string rest(typed);
    std::ranges::replace(rest, '\\', '/');

    std::string start = kpIsAbsolutePath(rest) ? "/" : ".";
    const std::string first = rest.substr(0, rest.find('/'));
    if (std::string home = kpTildeExpansion(first); home != first) {
        start = std::move(home);
        rest.erase(0, first.size());
    }

    const std::string components = kpFullPath('/' + rest).value().substr(1);
    const auto fullStart = kpFullPath(start);
    if (!fullStart) return {};
    if (std::string full = kpCombinePathName(*fullStart, components);
        full.size() <= kpMaxPathLength) {
        return {std::move(full), fullStart->size()};
    }
    // Too long to be rebuilt, the name stays as it was typed, with its tilde expanded.
    if (start == ".") return {std::move(rest), 0};
    return {kpCombinePathName(start, rest), start.size()};
}

std::optional<ioFileStatus> statusOrLinkStatus(std::string_view name) {
    const auto status = ioGetFileStatus(name);
    return status ? status : ioGetLinkStatus(name);
}

NameList entriesMatching(std::string_view folder, std::string_view pattern) {
    NameList names;
    for (const std::string& entry : ioGetDirList(folder, pattern)) {
        if (entry != "." && entry != "..") names.push_back(kpCombinePathName(folder, entry));
    }
    return names;
}

std::string FolderMatches::fullName(std::string_view entry) const {
    return kpCombinePathName(folderName, entry);
}

FolderMatches openMatches(const NormalizedName& pattern) {
    if (pattern.text.size() > kpMaxPathLength) return {};
    auto [folderName, last] = kpSeparatePathName(pattern.text);
    FolderMatches matches{.folder = std::nullopt, .folderName = std::move(folderName)};
    matches.folder = ioFolder::open(matches.folderName);
    if (!matches.folder) return matches;
    if (pattern.typed().empty() || !hasStar(last)) {
        if (matches.folder->entryStatus(last)) matches.entries.push_back(std::move(last));
        return matches;
    }
    for (std::string& entry : matches.folder->entries().value_or(NameList{})) {
        if (utPatternMatch(last, entry)) matches.entries.push_back(std::move(entry));
    }
    return matches;
}

NameList expandPattern(const NormalizedName& pattern) {
    const FolderMatches matches = openMatches(pattern);
    NameList names;
    for (const std::string& entry : matches.entries) names.push_back(matches.fullName(entry));
    return names;
}

NameList expandLikeShell(const NormalizedName& pattern) {
    NameList matches{pattern.text.substr(0, pattern.typedFrom)};
    for (std::string_view rest = pattern.typed(); !rest.empty();) {
        const std::string_view component = rest.substr(0, rest.find('/'));
        if (!component.empty()) matches = matchComponent(matches, component);
        rest.remove_prefix(std::min(component.size() + 1, rest.size()));
    }
    return matches;
}

NameList withContents(const NameList& roots) {
    NameList names;
    for (const std::string& root : roots) appendTree(names, root);
    return names;
}
