// dircategories: what a folder holds, by category.
#include <climits>

#include "korvex/io.h"
#include "korvex/kpath.h"
#include "korvex/regex.h"

#include "frame/handler.h"
#include "pathfs/name_columns.h"

namespace {

struct Category {
    std::string_view pattern;
    std::string_view title;
    std::string_view field;
};

// clang-format off
constexpr Category categories[] = {
    {R"(^[a-z][^\.]*\.k$)", "\nK-files",   "k"},
    {R"(\.wkd$)",           "\nWKD-files", "wkd"},
    {R"(\.plxa64$)",        "\nPLX-files", "plx"},
    {R"(^[^\.]*\.bdg$)",    "\nBDG-files", "bdg"},
    {R"(\.w$)",             "\nW-files",   "w"},
    {R"(^@)",               "\nClasses",   "classes"},
    {R"(^\+)",              "\nPackages",  "packages"},
};
// clang-format on

kaArray* createEmptyListing() {
    std::vector<std::string> fields{"path"};
    for (const Category& category : categories) fields.emplace_back(category.field);
    return kaCreateStructMatrix(0, 1, std::move(fields));
}

class FolderListing {
public:
    explicit FolderListing(std::string path)
        : path_(std::move(path)), entries_(ioGetDirList(path_, "*")) {}

    void appendTo(kaArray* listing) const {
        const std::size_t index = kaGetNumberOfElements(listing);
        kaSetDimensions(listing, {index + 1, 1});
        kaSetField(listing, index, "path", kaCreateString(path_));
        for (const Category& category : categories) {
            kaSetField(listing, index, category.field, nameListToCell(namesIn(category)));
        }
    }

    void print(bool isCurrent) const {
        const char* suffix = isCurrent ? " in the current directory %s\n" : " in directory %s\n";
        for (const Category& category : categories) {
            std::vector<std::string> names = namesIn(category);
            if (names.empty()) continue;
            const std::string title = std::string(category.title) + suffix;
            printNameColumns(utSprintf(svXlate(title.c_str()), path_.c_str()), std::move(names),
                             NameForm::Bare);
        }
        utPuts("\n");
    }

private:
    std::vector<std::string> namesIn(const Category& category) const {
        const RE_Tree pattern(category.pattern, true);
        std::vector<std::string> names;
        for (const std::string& entry : entries_) {
            if (pattern.match(lcp_to_utf16(entry))) names.push_back(entry);
        }
        return names;
    }

    std::string path_;
    std::vector<std::string> entries_;
};

/// Prints the folder when `listing` is null. False when `path` is no folder.
bool listFolderCategories(const std::string& path, bool isCurrent, kaArray* listing) {
    if (!ioIsFolder(path)) return false;
    if (listing) {
        FolderListing(path).appendTo(listing);
    } else {
        FolderListing(path).print(isCurrent);
    }
    return true;
}

/// Whether a folder that the search finds by name is listed. The current folder itself is not: a
/// name is a subfolder of it, or a path.
bool isListedByName(const kpDir& folder) {
    if (folder.type == DirType::Private) return kpGetParentDir(folder).type == DirType::Current;
    return folder.type != DirType::Current;
}

/// Those on the search path and the one in the current folder, or else the name taken as a path.
bool listFoldersNamed(const std::string& name, PathCase letterCase, kaArray* listing) {
    bool listed = false;
    for (const kpDir& folder : kpFindDirs(name, letterCase)) {
        if (isListedByName(folder)) listed |= listFolderCategories(folder.name, false, listing);
    }

    const std::string subfolder = kpCombinePathName(kpGetCWDName(), name);
    if (subfolder.size() <= PATH_MAX && kpFindDirFullName(subfolder).type == DirType::Unknown) {
        listed |= listFolderCategories(subfolder, false, listing);
    }

    return listed || listFolderCategories(name, false, listing);
}

}  // namespace

void bnDirCategoryListFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .maxIn = unlimited});
    std::vector<std::string> names;
    PathCase letterCase = PathCase::Exact;
    for (const kaArray* argument : argumentsOf(nrhs, prhs)) {
        if (std::string text = stringArgument(argument);
            utEqualsIgnoringCase(text, "-caseinsensitive")) {
            letterCase = PathCase::Ignored;
        } else {
            names.push_back(std::move(text));
        }
    }

    kaArray* listing = nlhs == 1 ? createEmptyListing() : nullptr;
    if (nrhs == 0) listFolderCategories(kpGetCWDName(), true, listing);
    for (const std::string& name : names) {
        if (!listFoldersNamed(name, letterCase, listing) && !listing) {
            utPrintf(svXlate("%s not found.\n"), name.c_str());
        }
    }
    plhs[0] = listing;
}
