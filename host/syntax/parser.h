// The K parser: source text in, tree out.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "syntax/tree.h"

namespace korvex::syntax {

/// The first fault in a source. `what()` is a sentence without the place.
class SyntaxError : public std::runtime_error {
public:
    SyntaxError(const std::string& message, Position position)
        : std::runtime_error(message), position_(position) {}

    Position position() const { return position_; }

private:
    Position position_;
};

/// Parses a script or a function file, or throws SyntaxError. The tree does not refer to `source`.
Tree parse(std::string_view source);

}  // namespace korvex::syntax
