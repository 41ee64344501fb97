/*
 * Turns textscan's name and value arguments into a `TextscanOptions` and raises an error for those
 * it can't use. `parseOptions` hands the pairs to `Parameters`, and the readers take out the ones
 * they know, wherever the caller put them. What is left at the end is unknown, so `refuseTheRest`
 * has to run last. The readers look options up in a fixed order, and that order, not the caller's,
 * decides which of several errors is raised.
 */
#include "fileio/textscan/options.h"

#include <cstdint>

namespace Vantrel::FileIO {
namespace {

[[noreturn]] void raise(const std::string& mnemonic, const std::string& message) {
    kaSimpleErrMsgIdAndTxt("KORVEX:textscan:" + mnemonic, message);
}

std::string getString(const kaArray* argument, const std::string& name) {
    if (!kaIsChar(argument)) raise("NotAString", name + " must be a string.");
    return kaArrayToStdString(argument);
}

/// The pairs that have not been taken yet.
class Parameters {
public:
    // Only the pointers are copied, so the arrays must outlive this object. The even count checked
    // here lets `take` step by two and read `pair[1]` without a bounds check; `take` keeps it even
    // by erasing both elements.
    explicit Parameters(Arguments pairs) : rest_(pairs.begin(), pairs.end()) {
        if (rest_.size() % 2 != 0) {
            raise("UnpairedParamsValues", "Param/value pairs must come in pairs.");
        }
    }

    /// The value of the first pair with that name, or null.
    const kaArray* take(std::string_view option) {
        // A pair is removed once taken, so of two pairs with the same name the second stays behind
        // and ends in `refuseTheRest`.
        for (auto pair = rest_.begin(); pair != rest_.end(); pair += 2) {
            if (!utEqualsIgnoringCase(kaArray2String(pair[0]).value_or(""), option)) continue;
            const kaArray* value = pair[1];
            rest_.erase(pair, pair + 2);
            return value;
        }
        return nullptr;
    }

    std::optional<std::int32_t> takeInteger(std::string_view option, const std::string& name) {
        const kaArray* value = take(option);
        if (!value) return std::nullopt;
        // A logical scalar counts as an integer, so true gives 1. A value for which `truncatedTo`
        // has no result falls through to the same error.
        if (kaIsIntScalar(value) || (kaIsLogical(value) && kaIsScalar(value))) {
            if (const auto integer = truncatedTo<std::int32_t>(kaGetScalar(value))) return integer;
        }
        raise("NotAnIntegerValue", name + " must be integer-valued.");
    }

    std::optional<std::string> takeEscaped(std::string_view option, const char* name) {
        const kaArray* value = take(option);
        return value ? std::optional(getEscapedString(value, name)) : std::nullopt;
    }

    void refuseTheRest() const {
        if (rest_.empty()) return;
        raise("UnknownOption", "Unknown option '" + getString(rest_[0], "Option") + "'.");
    }

private:
    std::vector<const kaArray*> rest_;
};

void readNumericOptions(Parameters& parameters, TextscanOptions& options) {
    const int lines = parameters.takeInteger("headerlines", "Header lines").value_or(0);
    if (lines < 0) raise("LookforAndGetHeaderLines", "Headerlines must be a positive integer.");
    // The check above has to come first, as -1 would become a huge count in this unsigned type.
    options.headerLines = static_cast<std::size_t>(lines);

    const int columns = parameters.takeInteger("headercolumns", "Header columns").value_or(0);
    if (columns < 0) {
        raise("LookforAndGetHeaderColumns", "Headercolumns must be a positive integer.");
    }
    options.headerColumns = static_cast<std::size_t>(columns);

    if (const auto size = parameters.takeInteger("bufsize", "Buffer size")) {
        constexpr int smallest = 100;
        if (*size < smallest) {
            kaWarningMsgIdAndTxt("KORVEX:textscan:SmallBuffer",
                                 "Buffer too small, using bufsize = 100 instead.\n");
        }
        // A size of 50, or a negative one, becomes 100 here after the warning; 100 itself passes
        // without one.
        options.bufferSize = static_cast<std::size_t>(std::max(*size, smallest));
    }

    // This and the two flags below take any integer, and all but 0 switch the flag on, so 2 and -1
    // count as true.
    options.collectOutput = parameters.takeInteger("CollectOutput", "CollectOutput").value_or(0);
    options.multipleDelimitersAsOne =
        parameters.takeInteger("MultipleDelimsAsOne", "MultipleDelimsAsOne").value_or(0);
    options.returnOnError = parameters.takeInteger("returnonerror", "Return On Error").value_or(1);
}

void readTextOptions(Parameters& parameters, TextscanOptions& options) {
    options.delimiter = parameters.takeEscaped("delimiter", "Delimiter").value_or("");
    options.whiteSpace = parameters.takeEscaped("whitespace", "Whitespace characters");
    options.exponentCharacters = parameters.takeEscaped("expchars", "Exponential characters")
                                     .value_or(options.exponentCharacters);
    options.endOfLine = parameters.takeEscaped("endofline", "End of line character");
    // The length is counted in UTF-16 units, so a character of two or three bytes is still a
    // single one, while CR LF has two and needs its own exemption.
    if (options.endOfLine && options.endOfLine != "\r\n" &&
        lcp_to_utf16(*options.endOfLine).size() > 1) {
        raise("LookforAndGetEndofline",
              "End of line character must be no more than a single character or \\r\\n");
    }
}

void readCommentStyle(const kaArray* style, TextscanOptions& options) {
    if (kaIsChar(style)) {
        options.commentStart = kaArrayToStdString(style);
        return;
    }
    if (!kaIsCell(style)) {
        raise("NonStringsInCommentStyle",
              "Arguments to CommentStyle must be strings or cells of strings.");
    }
    const auto marks = kaGetCells(style);
    if (marks.size() > 2) {
        raise("MoreThanTwoCellsInCommentStyle",
              "Comment Styles must not consist of more than two cells");
    }
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (!kaIsChar(kaOrEmpty(marks[i]))) {
            raise("NonStringCellsInCommentStyle",
                  "Cell arguments to CommentStyle must contain strings.");
        }
        (i == 0 ? options.commentStart : options.commentEnd) = kaArrayToStdString(marks[i]);
    }
}

// The whole text must be used up: "12" is a number, but "12x" is not, since the conversion stops
// after 2 of its 3 characters.
bool isNumber(std::string_view text) {
    return ut_strtod(text).length == text.size();
}

std::vector<std::string> readTreatAsEmpty(const kaArray* value) {
    if (kaIsChar(value)) {
        const std::string text = kaArrayToStdString(value);
        if (isNumber(text)) {
            raise("NumericInTreatAsEmpty", "TreatAsEmpty strings cannot be numeric.");
        }
        return {text};
    }
    if (!kaIsCell(value)) {
        raise("NonStringsInTreatAsEmpty",
              "Arguments to TreatAsEmpty must be strings or cells of strings.");
    }
    std::vector<std::string> texts;
    for (const kaArray* element : kaGetCells(value)) {
        // An element is converted only once it is known to be text. It is stored before it is
        // tested, but a numeric one ends in the error, so `texts` is never returned with it.
        if (!kaIsChar(kaOrEmpty(element)) ||
            isNumber(texts.emplace_back(kaArrayToStdString(element)))) {
            raise("NonStringCellsInTreatAsEmpty",
                  "Cell arguments to TreatAsEmpty must contain non-numeric strings.");
        }
    }
    return texts;
}

}  // namespace

TextscanOptions parseOptions(Arguments pairs) {
    Parameters parameters(pairs);
    TextscanOptions options;
    readNumericOptions(parameters, options);
    readTextOptions(parameters, options);
    if (const kaArray* style = parameters.take("commentstyle")) readCommentStyle(style, options);
    if (const kaArray* texts = parameters.take("treatAsEmpty")) {
        options.treatAsEmpty = readTreatAsEmpty(texts);
    }
    if (const kaArray* value = parameters.take("emptyvalue")) {
        if (!isRealNumericScalar(value)) {
            raise("NotNumericScalar", "Empty Value must be a numeric scalar.");
        }
        options.emptyValue = kaGetScalar(value);
    }
    parameters.refuseTheRest();
    return options;
}

std::string getEscapedString(const kaArray* argument, const char* name) {
    constexpr std::string_view letters = "\\bnrt";
    constexpr std::string_view meanings = "\\\b\n\r\t";
    const std::string text = getString(argument, name);
    std::string result;
    // `++i` passes over the escaped letter too, so two backslashes and an n give a backslash and
    // an n, not a line feed. After a lone backslash at the end it reads the string's terminating
    // null, which is not among `letters`, and so raises the error.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            result += text[i];
        } else if (const auto escape = letters.find(text[++i]); escape != std::string_view::npos) {
            result += meanings[escape];
        } else {
            raise("IncorrectEscapeConstant", std::string(name) + " has incorrect \\ constant.");
        }
    }
    return result;
}

bool isRealNumericScalar(const kaArray* argument) {
    return kaIsNumeric(argument) && kaIsScalar(argument) && !kaIsComplex(argument);
}

}  // namespace Vantrel::FileIO
