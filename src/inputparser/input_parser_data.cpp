#include "inputparser/input_parser_data.h"

void InputParserData::parse(oxs::InputSlots inputs) {
    results_.makeResultsObject(caseSensitive());
    ParseContext context{.arguments = arguments_,
                         .results = results_,
                         .inputs = inputs,
                         .functionName = functionName_,
                         .structExpand = structExpand_};

    const ParseOutcome required = required_.parse(context);
    if (required.failed()) throwNamedFuncError(*required.error);

    // An input that an optional argument refuses is no error when the parameters can take it.
    const ParseOutcome optional = optional_.parse(context);
    const ParseOutcome parameters = parameters_.parse(context);
    if (!parameters.failed()) return;
    throwNamedFuncError(parameters.precedence < optional.precedence ? *optional.error
                                                                    : *parameters.error);
}
