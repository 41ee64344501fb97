// textscan's parameters, as the caller gave them.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/handler.h"

namespace Vantrel::FileIO {

inline constexpr std::string_view defaultWhiteSpace = " \t\b";

struct TextscanOptions {
    std::size_t headerLines = 0;
    std::size_t headerColumns = 0;
    std::size_t bufferSize = 4095;
    bool collectOutput = false;
    bool multipleDelimitersAsOne = false;
    bool returnOnError = true;

    std::string delimiter;
    std::optional<std::string> whiteSpace;
    std::string exponentCharacters = "eEdD";
    /// When there is none, the data decides.
    std::optional<std::string> endOfLine;

    /// Without a start there are no comments; without an end they run to the end of the line.
    std::string commentStart;
    std::string commentEnd;

    std::vector<std::string> treatAsEmpty;
    double emptyValue = std::numeric_limits<double>::quiet_NaN();
};

/// Reads name and value pairs, and raises the error of the first that is wrong.
TextscanOptions parseOptions(Arguments pairs);

/// The text of an argument with its backslash escapes replaced. `name` is what errors call it.
std::string getEscapedString(const kaArray* argument, const char* name);

bool isRealNumericScalar(const kaArray* argument);

}  // namespace Vantrel::FileIO
