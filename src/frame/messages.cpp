#include "frame/messages.h"

namespace {

#define MESSAGE(name, text) \
    { name, #name, text }

constexpr utMessage messages[] = {
    MESSAGE(STR2FUNC_INVALID_FUNCTION_NAME,
            "Warning: The input to STR2FUNC \"%s\" is not a valid function name. This will "
            "generate an error in a future release."),
    MESSAGE(INPUTPARSER_FAILEDVALIDATION_NOERROR, "Argument '%s' failed validation %s."),
    MESSAGE(INPUTPARSER_FAILEDVALIDATION_ERROR, "Argument '%s' failed validation with error:\n%s"),
    MESSAGE(INPUTPARSER_NOTENOUGHINPUTARGUMENTS, "Not enough input arguments."),
    MESSAGE(INPUTPARSER_PARAM_MISSING_VALUE, "Parameter '%s' does not have a value."),
    MESSAGE(INPUTPARSER_PARAM_MUST_BE_CHARACTER, "Parameters must be a character."),
    MESSAGE(INPUTPARSER_INPUT_STRUCTURE_MUST_BE_SCALAR,
            "Input structure to a function must be scalar."),
    MESSAGE(INPUTPARSER_FAILED_DEFAULT_VALIDATION_OPTIONAL,
            "Argument '%s' is a string and does not match any parameter names. It failed "
            "validation for '%s'."),
    MESSAGE(INPUT_PARSER_FAILED_DEFAULT_VALIDATION_STRUCT,
            "Argument is a struct and could not be converted to parameter value pairs. It failed "
            "validation for '%s'."),
    MESSAGE(VALIDATEATTRIBUTES_TYPE_STRING_NO_NAME_NO_NUMBER,
            "Expected input to be one of these types:\n\n  %s\n\nInstead its type was %s."),
    MESSAGE(VALIDATEATTRIBUTES_TYPE_STRING_NAME_NO_NUMBER,
            "Expected %s to be one of these types:\n\n  %s\n\nInstead its type was %s."),
    MESSAGE(
        VALIDATEATTRIBUTES_TYPE_STRING_NO_NAME_NUMBER,
        "Expected input number %d to be one of these types:\n\n  %s\n\nInstead its type was %s."),
    MESSAGE(VALIDATEATTRIBUTES_TYPE_STRING_NAME_AND_NUMBER,
            "Expected input number %d, %s, to be one of these types:\n\n  %s\n\nInstead its type "
            "was %s."),
    MESSAGE(VALIDATEATTRIBUTES_ATTRIBUTE_STRING_NO_NAME_NO_NUMBER, "Expected input to be %s."),
    MESSAGE(VALIDATEATTRIBUTES_ATTRIBUTE_STRING_NAME_NO_NUMBER, "Expected %s to be %s."),
    MESSAGE(VALIDATEATTRIBUTES_ATTRIBUTE_STRING_NO_NAME_NUMBER,
            "Expected input number %d to be %s."),
    MESSAGE(VALIDATEATTRIBUTES_ATTRIBUTE_STRING_NAME_AND_NUMBER,
            "Expected input number %d, %s, to be %s."),
    MESSAGE(VALIDATEATTRIBUTES_REAL, "real"),
    MESSAGE(VALIDATEATTRIBUTES_VECTOR, "a vector"),
    MESSAGE(VALIDATEATTRIBUTES_ROW, "a row vector"),
    MESSAGE(VALIDATEATTRIBUTES_COLUMN, "a column vector"),
    MESSAGE(VALIDATEATTRIBUTES_SCALAR, "a scalar"),
    MESSAGE(VALIDATEATTRIBUTES_2D, "two-dimensional"),
    MESSAGE(VALIDATEATTRIBUTES_NONSPARSE, "nonsparse"),
    MESSAGE(VALIDATEATTRIBUTES_NONEMPTY, "nonempty"),
    MESSAGE(VALIDATEATTRIBUTES_INTEGER, "integer-valued"),
    MESSAGE(VALIDATEATTRIBUTES_NONNEGATIVE, "nonnegative"),
    MESSAGE(VALIDATEATTRIBUTES_POSITIVE, "positive"),
    MESSAGE(VALIDATEATTRIBUTES_NONNAN, "non-NaN"),
    MESSAGE(VALIDATEATTRIBUTES_FINITE, "finite"),
    MESSAGE(VALIDATEATTRIBUTES_NONZERO, "nonzero"),
    MESSAGE(VALIDATEATTRIBUTES_EVEN, "even"),
    MESSAGE(VALIDATEATTRIBUTES_ODD, "odd"),
};

#undef MESSAGE

}  // namespace

constinit const utMessageTable builtinsMessageTable{.facility = 0x37, .messages = messages};
