#include "interpreter/saved_objects.h"

#include "korvex/dispatcher.h"
#include "korvex/io.h"
#include "korvex/kpath.h"
#include "korvex/oxs.h"

#include "interpreter/handles.h"
#include "ut/hooks.h"
#include "wkd/failures.h"

namespace korvex::interpreter {
namespace {

using dispatcher::Context;

/// What `action` gives; nothing when it raises an error other than that for want of memory.
template <std::invocable Action>
std::optional<std::invoke_result_t<Action>> unlessRefused(Action action) {
    const ErrorModeScope quiet(ErrorMode::Unrecorded);
    try {
        return action();
    } catch (const Vantrel::System::IUserException& error) {
        if (error.identifier() == ut::exceptionFor(HostMessage::OutOfMemory).identifier()) throw;
        return std::nullopt;
    }
}

/// Where the file is gone or broken, a handle sees what the command line sees.
Context findContext(const std::string& file, std::string_view scope) {
    const auto status =
        kpCodeFileKind(file) == CodeFileKind::K ? ioGetFileStatus(file) : std::nullopt;
    if (!status || !status->isRegular()) return {};
    const auto source = unlessRefused([&] { return dispatcher::loadSource(file); });
    if (!source) return {};
    const Context main = dispatcher::mainContext(*source);
    if (main.definition && main.name() == scope) return main;
    return {*source, dispatcher::findDefinition(*source, (*source)->tree.root, scope)};
}

bool isHandleText(std::string_view text) {
    return text.starts_with('@') || kdIsValidFuncName(text);
}

ArrayPtr saveHandle(const kaArray* handle) {
    HandleParts parts = partsOf(handle);
    if (!isHandleText(parts.text)) return nullptr;
    const dispatcher::SourcePtr& source = parts.context.source;
    ArrayPtr state(kaCreateStructMatrix(1, 1, {}));
    kaSetField(state.get(), 0, "function", kaCreateString(parts.text));
    kaSetField(state.get(), 0, "file", kaCreateString(source ? source->path : ""));
    kaSetField(state.get(), 0, "scope", kaCreateString(parts.context.name()));
    kaSetField(state.get(), 0, "workspace", parts.captures.release());
    return state;
}

ArrayPtr loadHandle(const kaArray* state) {
    const auto textOf = [&](const char* field) {
        return kaArrayToStdString(kaOrEmpty(kaGetField(state, 0, field)));
    };
    const kaArray* captures = kaOrEmpty(kaGetField(state, 0, "workspace"));
    const std::string text = textOf("function");
    wkd::require(kaIsStruct(captures) && kaIsScalar(captures) && isHandleText(text));
    return assembleHandle({text, findContext(textOf("file"), textOf("scope")),
                           ArrayPtr(kaCreateSharedDataCopy(captures))});
}

}  // namespace

ArrayPtr inRunSaveObjFunction(const kaArray* value) {
    if (kaIsFunctionHandle(value)) return saveHandle(value);
    return omIsOXS(value) ? omSaveObject(value) : nullptr;
}

ArrayPtr inRunLoadObjFunction(const wkdShape& shape, const kaArray* state) {
    auto value = unlessRefused([&] {
        return shape.classId == ClassId::Object ? omRestoreObject(shape.objectClass, state)
                                                : loadHandle(state);
    });
    wkd::require(value.has_value());
    return std::move(*value);
}

}  // namespace korvex::interpreter
