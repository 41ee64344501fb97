// exist: what kind of thing a name is.

#include "korvex/interpreter.h"
#include "korvex/io.h"
#include "korvex/oxs.h"

#include "frame/handler.h"
#include "pathfs/introspective_which.h"

namespace {

enum class Existence { None, Variable, File, PlxFile, BdgFile, Builtin, WFile, Folder, Class };

Existence answer(bool holds, Existence kind) {
    return holds ? kind : Existence::None;
}

Existence asVariable(const std::string& name) {
    return answer(inIsDefinedVariable(name), Existence::Variable);
}

Existence asBuiltin(const std::string& name) {
    return answer(kdIsIntFcn(name) || inIsKeyword(name), Existence::Builtin);
}

Existence asClass(const std::string& name) {
    return answer(oxs::COSClass::getClass(name) != nullptr, Existence::Class);
}

Existence existenceOf(CodeFileKind kind) {
    switch (kind) {
        case CodeFileKind::Plx: return Existence::PlxFile;
        case CodeFileKind::Bdg: return Existence::BdgFile;
        case CodeFileKind::W: return Existence::WFile;
        default: return Existence::File;
    }
}

/// The name as a path, then as a file on the search path, then as one of its folders.
Existence asPath(const std::string& name) {
    auto status = ioGetFileStatus(name);
    if (!status) {
        const kpFileQuery query{.name = name, .mustBeReadable = false};
        if (const auto file = kpFindFirstFileVisibleToFile(callersPlace().file, query)) {
            status = ioGetFileStatus(*file);
        }
    }
    if (!status) return answer(kdIsDirOnPath(name), Existence::Folder);
    return status->isFolder() ? Existence::Folder : answer(status->isRegular(), Existence::File);
}

Existence asFolder(const std::string& name) {
    return answer(asPath(name) == Existence::Folder, Existence::Folder);
}

Existence asFile(const std::string& name) {
    const auto code = kdIsKorvexFile(name, callersPlace());
    return code ? existenceOf(*code) : asPath(name);
}

Existence asAnything(const std::string& name) {
    for (const auto test : {asVariable, asBuiltin}) {
        if (const Existence found = test(name); found != Existence::None) return found;
    }
    const Existence file = asFile(name);
    if (file != Existence::BdgFile && ioIsFolder(name)) return Existence::Folder;
    return file != Existence::None ? file : asClass(name);
}

struct ExistType {
    std::string_view word;
    Existence (*test)(const std::string& name);
    /// After a test that looks at files, a call must find what the test found.
    bool refreshes;
};

constexpr ExistType anyType{"", asAnything, true};
constexpr ExistType types[] = {
    {"var", asVariable, false}, {"file", asFile, true},   {"builtin", asBuiltin, false},
    {"dir", asFolder, true},    {"class", asClass, true},
};

const ExistType& typeArgument(const kaArray* argument) {
    const auto* type =
        std::ranges::find(types, kaArray2String(argument).value_or(""), &ExistType::word);
    if (type != std::end(types)) return *type;
    kaSimpleErrMsgIdAndTxt(
        "KORVEX:exist:secondOptionalInputString",
        "The optional second input to exist is 'var', 'builtin', 'class', 'dir' or 'file'.");
}

Existence exist(Arguments arguments) {
    if (std::ranges::any_of(arguments, kaIsEmpty)) return Existence::None;
    const auto name = kaArray2String(arguments[0]);
    if (!name) {
        kaSimpleErrMsgIdAndTxt("KORVEX:exist:firstInputString",
                               "The first input to exist is a string.");
    }
    const ExistType& type = arguments.size() > 1 ? typeArgument(arguments[1]) : anyType;
    if (type.refreshes) kpRefreshAllDirectories();
    return name->empty() ? Existence::None : type.test(*name);
}

}  // namespace

void bnFullExistFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 2});
    plhs[0] = kaCreateDoubleScalar(static_cast<int>(exist(argumentsOf(nrhs, prhs))));
}
