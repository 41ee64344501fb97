#include "dispatcher/resolution.h"

#include <algorithm>
#include <unordered_map>

#include "korvex/dispatcher.h"
#include "korvex/io.h"
#include "korvex/kpath.h"

#include "dispatcher/class_system.h"

namespace korvex::dispatcher {
namespace {

using Functions = std::vector<FunctionPtr>;
using syntax::Node;

FunctionPtr first(const Functions& functions) {
    return functions.empty() ? nullptr : functions.front();
}

FunctionPtr share(Function function) {
    return std::make_shared<Function>(std::move(function));
}

/// Where a dotted name lies within a search folder: `p.q.f` is `+p/+q/f`, with `marker` before `f`.
std::string relativePath(std::string_view name, std::string_view marker) {
    std::string path;
    for (std::size_t dot; (dot = name.find('.')) != name.npos; name.remove_prefix(dot + 1)) {
        path.append(1, KPathConstants::packageMarker).append(name.substr(0, dot)).append("/");
    }
    return path.append(marker).append(name);
}

std::vector<std::string> foldersNamed(std::string_view name, char marker) {
    std::vector<std::string> folders;
    const std::string relative = relativePath(name, {&marker, 1});
    for (const kpDir& dir : kpGetSearchDirs()) {
        std::string folder = kpCombinePathName(dir.name, relative);
        if (ioIsFolder(folder)) folders.push_back(std::move(folder));
    }
    return folders;
}

/// Nearly every call asks this, and nearly always there are none.
const std::vector<std::string>& classFolders(const std::string& className) {
    static std::unordered_map<std::string, std::vector<std::string>> known;
    static std::uint64_t generation;
    if (std::exchange(generation, kpGeneration()) != kpGeneration()) known.clear();
    const auto found = known.find(className);
    if (found != known.end()) return found->second;
    return known[className] = foldersNamed(className, KPathConstants::classMarker);
}

/// Adds a copy of `model` for each kind of code file that `folder` holds of its name.
void addFiles(Functions& functions, std::string_view folder, Function model) {
    const std::string stem = kpCombinePathName(folder, relativePath(model.name, ""));
    for (const kpCodeExtension& code : kpCodeExtensions) {
        model.path = stem + std::string(code.extension);
        const auto status = ioGetFileStatus(model.path);
        if (status && status->isRegular()) functions.push_back(share(model));
    }
}

void addDefinitions(Functions& functions, std::string_view name, FunctionKind kind,
                    const SourcePtr& source, std::span<const Node> nodes) {
    for (const Node& node : nodes) {
        if (node.kind != syntax::NodeKind::Function || node.text != name) continue;
        functions.push_back(share({.kind = kind,
                                   .name = node.text,
                                   .path = source->path,
                                   .loadedCode = {source, &node}}));
    }
}

}  // namespace

std::string privateFolderOf(const std::string& file) {
    const std::string folder = kpSeparatePathName(file).folder;
    if (kpSeparatePathName(folder).name == KPathConstants::privateFolder) return folder;
    return kpCombinePathName(folder, KPathConstants::privateFolder);
}

Functions findPrivateFunctions(std::string_view name, std::string_view folder) {
    Functions found;
    if (!syntax::isName(name)) return found;
    addFiles(found, folder, {.kind = FunctionKind::Private, .name = std::string(name)});
    return found;
}

Functions findLocalFunctions(std::string_view name, const Context& context) {
    Functions found;
    if (!context.source || !syntax::isName(name)) return found;
    if (context.definition) {
        for (Context around = context; around.definition; around.definition = around.parent()) {
            addDefinitions(found, name, FunctionKind::Nested, context.source,
                           around.definition->children);
        }
        addDefinitions(found, name, FunctionKind::Subfunction, context.source,
                       std::span(context.source->tree.root.children).subspan(1));
    }
    std::ranges::move(findPrivateFunctions(name, privateFolderOf(context.source->path)),
                      std::back_inserter(found));
    return found;
}

Functions findMethods(std::string_view name, const std::string& className) {
    Functions found;
    if (!syntax::isName(name)) return found;
    if (FunctionPtr method = findClassMethod(name, className)) found.push_back(std::move(method));
    for (const std::string& folder : classFolders(className)) {
        addFiles(found, folder,
                 {.kind = FunctionKind::FolderMethod,
                  .name = std::string(name),
                  .className = className});
    }
    return found;
}

Functions findGlobalFunctions(std::string_view name) {
    Functions found;
    if (const Builtin* builtin = findBuiltin(name)) {
        found.push_back(builtin->select(ClassId::Unknown, 0));
    }
    if (!kdIsValidFuncName(name)) return found;
    if (FunctionPtr constructor = findConstructor(name)) found.push_back(std::move(constructor));
    for (const kpDir& dir : kpGetSearchDirs()) {
        addFiles(found, dir.name, {.kind = FunctionKind::File, .name = std::string(name)});
    }
    return found;
}

std::vector<std::string> dispatchClasses(Arguments arguments) {
    std::vector<std::string> classes;
    for (const bool objects : {true, false}) {
        for (const kaArray* argument : arguments) {
            if (kaIsObject(argument) != objects) continue;
            std::string name = kaGetClassName(argument);
            if (std::ranges::find(classes, name) == classes.end()) {
                classes.push_back(std::move(name));
            }
        }
    }
    return classes;
}

bool isPackage(std::string_view name) {
    return kdIsValidFuncName(name) &&
           (isClassPackage(name) || !foldersNamed(name, KPathConstants::packageMarker).empty());
}

Callee::Callee(std::string name, Context context)
    : name_(std::move(name)), context_(std::move(context)) {
    refresh();
}

const FunctionPtr& Callee::select(Arguments arguments, int outputCount) {
    if (generation_ != kpGeneration()) refresh();
    if (local_) return local_;
    if (const FunctionPtr* method = selectMethod(arguments)) return *method;
    if (builtin_) {
        const ClassId id = arguments.empty() ? ClassId::Unknown : kaGetClassID(arguments[0]);
        return builtin_->select(id, outputCount);
    }
    // A file may have appeared unreported, so a name that means nothing is always looked up anew.
    if (!global_) global_ = first(findGlobalFunctions(name_));
    return global_;
}

void Callee::pinFile() {
    const FunctionPtr& function = select({}, 0);
    if (function && function->kind == FunctionKind::File) pinnedFile_ = function->path;
}

void Callee::refresh() {
    local_ = first(findLocalFunctions(name_, context_));
    builtin_ = findBuiltin(name_);
    global_ = nullptr;
    if (!pinnedFile_.empty() && ioGetFileStatus(pinnedFile_)) {
        global_ = share({.kind = FunctionKind::File, .name = name_, .path = pinnedFile_});
    }
    methods_.clear();
    classesWithoutMethod_ = 0;
    generation_ = kpGeneration();
}

const FunctionPtr* Callee::selectMethod(Arguments arguments) {
    std::uint32_t classes = 0;
    for (const kaArray* argument : arguments) classes |= bitOf(kaGetClassID(argument));
    if ((classes & ~classesWithoutMethod_) == 0) return nullptr;

    for (const std::string& className : dispatchClasses(arguments)) {
        auto known = methods_.find(className);
        if (known == methods_.end()) {
            known = methods_.emplace(className, first(findMethods(name_, className))).first;
        }
        const FunctionPtr& method = known->second;
        if (method && method->takes(arguments)) return &method;
    }
    classesWithoutMethod_ |= classes & ~bitOf(ClassId::Object);
    return nullptr;
}

}  // namespace korvex::dispatcher

bool kdIsValidFuncName(std::string_view name) {
    for (std::size_t dot = 0; dot != name.npos; name.remove_prefix(dot + 1)) {
        dot = name.find('.');
        const std::string_view part = name.substr(0, dot);
        if (!korvex::syntax::isName(part) || korvex::syntax::isKeyword(part)) return false;
    }
    return true;
}

bool kdHasMethod(const std::string& className, std::string_view name) {
    return !korvex::dispatcher::findMethods(name, className).empty();
}

void kdRefreshCaches() {
    kpRefreshAllDirectories();
}
