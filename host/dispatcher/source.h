// K source, read and parsed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "syntax/tree.h"

namespace korvex::dispatcher {

struct Source {
    std::string path;  ///< Absolute; empty for code that comes from no file.
    std::string text;
    syntax::Tree tree;
};

using SourcePtr = std::shared_ptr<const Source>;

/// Parses code from no file. A syntax error is raised as the host's, with its line and column.
SourcePtr parseCode(std::string_view code);

/// A K-file; the same object for as long as its text stays the same. Raises an error for a file
/// that cannot be read or parsed.
SourcePtr loadSource(const std::string& path);

/// What `loadSource` last gave for the file, whatever it holds now; null if that is forgotten.
SourcePtr loadedSource(const std::string& path);

void forgetSources();

/// The place of a piece of code, which decides the functions that only it can see.
struct Context {
    SourcePtr source;                          ///< Null at the command line.
    const syntax::Node* definition = nullptr;  ///< A Function node of `source`; null in a script.

    /// The function that `definition` is nested in, or null.
    const syntax::Node* parent() const;
    /// "outer/inner" for a nested function. A script or main function is named after its file.
    std::string name() const;
};

/// The context of a file's main function, or of a script.
Context mainContext(SourcePtr source);

/// The function among the descendants of `node` that the call stack names `name`, or null. A main
/// function is found only if it is declared under the name of its file.
const syntax::Node* findDefinition(const SourcePtr& source, const syntax::Node& node,
                                   std::string_view name);

}  // namespace korvex::dispatcher
