// Name resolution, reported instead of acted on.

#include "korvex/which.h"

#include <algorithm>
#include <set>

#include "korvex/io.h"
#include "korvex/oxs.h"

#include "dispatcher/resolution.h"

namespace korvex::dispatcher {
namespace {

using Entries = std::vector<kdEntry>;

Context contextOf(const kdPlace& place) {
    SourcePtr source = place.running ? loadedSource(place.file) : nullptr;
    if (!source && kpCodeFileKind(place.file) == CodeFileKind::K && ioIsFileReadable(place.file)) {
        source = loadSource(place.file);
    }
    if (!source) return {};
    Context context = mainContext(std::move(source));
    if (context.name() == place.function) return context;
    if (const auto* inner =
            findDefinition(context.source, context.source->tree.root, place.function)) {
        context.definition = inner;
    }
    return context;
}

void append(Entries& entries, const std::vector<FunctionPtr>& functions) {
    for (const FunctionPtr& function : functions) {
        const bool nested = function->kind == FunctionKind::Nested;
        entries.push_back({function->kind, nested ? function->code().name() : function->name,
                           function->path, function->className});
    }
}

Entries functionsNamed(std::string_view name, Arguments arguments, const Context& context) {
    Entries entries;
    append(entries, findLocalFunctions(name, context));
    for (const std::string& className : dispatchClasses(arguments)) {
        const auto methods = findMethods(name, className);
        if (!methods.empty() && methods.front()->takes(arguments)) append(entries, methods);
    }
    append(entries, findGlobalFunctions(name));
    return entries;
}

/// The functions of a name; for one with folders before it, the file of code that it leads to.
Entries codeNamed(std::string_view name, Arguments arguments, const Context& context) {
    if (name.find('/') == name.npos) return functionsNamed(name, arguments, context);
    kpFileQuery query{.name = name, .extensions = {}, .mustBeReadable = false};
    for (const kpCodeExtension& code : kpCodeExtensions) query.extensions.push_back(code.extension);
    const auto path =
        kpFindFirstFileVisibleToFile(context.source ? context.source->path : "", query);
    return path ? Entries{{FunctionKind::File, std::string(name), *path, ""}} : Entries{};
}

/// The files of a name that is written with its extension.
Entries filesNamed(std::string_view name, const Context& context) {
    Entries entries;
    if (const auto kind = kpCodeFileKind(name)) {
        entries = functionsNamed(kpChangeFileExtension(name, ""), {}, context);
        std::erase_if(entries, [&](const kdEntry& entry) {
            return entry.kind < FunctionKind::Private || kpCodeFileKind(entry.path) != kind;
        });
    }
    if (!entries.empty()) return entries;
    const auto path = kpFindFirstFileVisibleToFile(context.source ? context.source->path : "",
                                                   {.name = name, .mustBeReadable = false});
    return path ? Entries{{FunctionKind::File, std::string(name), *path, ""}} : Entries{};
}

}  // namespace
}  // namespace korvex::dispatcher

using namespace korvex::dispatcher;

struct kdWhichInfo::State {
    Context context;
};

kdWhichInfo::kdWhichInfo(const kdPlace& place)
    : state_(std::make_unique<State>(State{contextOf(place)})) {}

kdWhichInfo::~kdWhichInfo() = default;

bool kdWhichInfo::insideFunction() const {
    return state_->context.definition != nullptr;
}

Entries kdWhichInfo::visible(std::string_view name, Arguments arguments) const {
    Entries entries = codeNamed(name, arguments, state_->context);
    return entries.empty() ? filesNamed(name, state_->context) : entries;
}

Entries kdWhichInfo::hidden(std::string_view name) const {
    const SourcePtr& source = state_->context.source;
    const std::string own = source ? privateFolderOf(source->path) : "";
    Entries entries;
    for (const kpDir& dir : kpFindDirs(KPathConstants::privateFolder, PathCase::Exact)) {
        if (dir.type == DirType::Private && dir.name != own) {
            append(entries, findPrivateFunctions(name, dir.name));
        }
    }
    return entries;
}

Entries kdWhichInfo::methods(std::string_view name) {
    std::set<std::string> classNames;
    for (const oxs::COSClass* cls : oxs::COSClass::all()) classNames.insert(cls->name());
    for (const kpDir& dir : kpGetVisibleDirs("")) {
        if (dir.type == DirType::Class) classNames.insert(kpQualifiedName(dir.name));
    }
    Entries entries;
    for (const std::string& className : classNames) append(entries, findMethods(name, className));
    return entries;
}

Entries kdWhichInfo::subfunctions() const {
    if (!insideFunction()) return {};
    const Source& source = *state_->context.source;
    Entries entries;
    for (const auto& node : std::span(source.tree.root.children).subspan(1)) {
        entries.push_back({FunctionKind::Subfunction, node.text, source.path, ""});
    }
    return entries;
}

std::optional<CodeFileKind> kdIsKorvexFile(std::string_view name, const kdPlace& place) {
    for (const kdEntry& entry : codeNamed(name, {}, contextOf(place))) {
        if (!entry.path.empty()) return kpCodeFileKind(entry.path);
    }
    return std::nullopt;
}

bool kdIsDirOnPath(std::string_view name) {
    return std::ranges::any_of(kpFindDirs(name, PathCase::Exact), [](const kpDir& dir) {
        return kpFindDirFullName(dir.name).type != DirType::Current;
    });
}
