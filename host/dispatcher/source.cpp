#include "dispatcher/source.h"

#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "korvex/ka.h"
#include "korvex/kpath.h"

#include "dispatcher/function.h"
#include "syntax/parser.h"
#include "syntax/source_file.h"

namespace korvex::dispatcher {
namespace {

using syntax::Node;
using syntax::NodeKind;

std::unordered_map<std::string, SourcePtr> sources;

SourcePtr parseSource(std::string path, std::string text) {
    try {
        syntax::Tree tree = syntax::parse(text);
        return std::make_shared<Source>(Source{std::move(path), std::move(text), std::move(tree)});
    } catch (const syntax::SyntaxError& error) {
        const std::string file = path.empty() ? "" : " in " + path;
        kaErrMsgIdAndTxt("KORVEX:syntaxError", "Syntax error%s at line %d, column %d: %s",
                         file.c_str(), error.position().line, error.position().column,
                         error.what());
    }
}

std::string readText(const std::string& path) {
    if (auto text = syntax::readText(path)) return std::move(*text);
    kaErrMsgIdAndTxt("KORVEX:unreadableFile", "Cannot read '%s': %s.", path.c_str(),
                     std::strerror(errno));
}

/// Appends the functions from `definition` out to the one that `node` holds.
bool traceNesting(const Node& node, const Node* definition, std::vector<const Node*>& chain) {
    for (const Node& child : node.children) {
        if (child.kind != NodeKind::Function) continue;
        if (&child == definition || traceNesting(child, definition, chain)) {
            chain.push_back(&child);
            return true;
        }
    }
    return false;
}

std::vector<const Node*> nestingOf(const Context& context) {
    std::vector<const Node*> chain;
    if (context.definition) traceNesting(context.source->tree.root, context.definition, chain);
    return chain;
}

}  // namespace

SourcePtr parseCode(std::string_view code) {
    SourcePtr source = parseSource({}, std::string(code));
    if (source->tree.isFunctionFile()) {
        kaSimpleErrMsgIdAndTxt("KORVEX:syntaxError", "Functions can be defined only in K-files.");
    }
    return source;
}

SourcePtr loadSource(const std::string& path) {
    // Time stamps are too coarse to show a file that was written twice in a row.
    std::string text = readText(path);
    SourcePtr& source = sources[path];
    if (!source || source->text != text) source = parseSource(path, std::move(text));
    return source;
}

SourcePtr loadedSource(const std::string& path) {
    const auto found = sources.find(path);
    return found == sources.end() ? nullptr : found->second;
}

void forgetSources() {
    sources.clear();
    kpRefreshAllDirectories();
}

const Node* Context::parent() const {
    const auto chain = nestingOf(*this);
    return chain.size() > 1 ? chain[1] : nullptr;
}

std::string Context::name() const {
    if (!source) return {};
    if (definition && definition != &source->tree.root[0]) {
        const Node* outer = parent();
        return outer ? Context{source, outer}.name() + "/" + definition->text : definition->text;
    }
    return kpChangeFileExtension(kpSeparatePathName(source->path).name, "");
}

Context mainContext(SourcePtr source) {
    const Node* main = source->tree.isFunctionFile() ? &source->tree.root[0] : nullptr;
    return {std::move(source), main};
}

const Node* findDefinition(const SourcePtr& source, const Node& node, std::string_view name) {
    const std::string_view last = name.substr(name.rfind('/') + 1);
    for (const Node& child : node.children) {
        if (child.kind != syntax::NodeKind::Function) continue;
        if (child.text == last && Context{source, &child}.name() == name) return &child;
        if (const auto* inner = findDefinition(source, child, name)) return inner;
    }
    return nullptr;
}

const Context& Function::code() const {
    if (loadedCode.source) return loadedCode;
    if (kpCodeFileKind(path) != CodeFileKind::K) {
        kaErrMsgIdAndTxt("KORVEX:unsupportedFileKind", "Cannot run '%s': only K-files can be run.",
                         path.c_str());
    }
    return loadedCode = mainContext(loadSource(path));
}

}  // namespace korvex::dispatcher
