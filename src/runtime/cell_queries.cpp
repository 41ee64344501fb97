#include "runtime/cell_queries.h"

namespace {

/// The answers of `query` for the elements of the cell: logical for truth values, else double.
template <class Query>
kaArray* askEach(const kaArray* cell, Query query) {
    using Answer = std::conditional_t<std::same_as<decltype(query(cell)), bool>, bool, double>;
    kaArray* answers = kaCreateUninitNumericArray(kaGetDimensions(cell), classIdOf<Answer>);
    std::ranges::transform(
        kaGetCells(cell), kaWritableElements<Answer>(answers).begin(),
        [&](const kaArray* element) { return static_cast<Answer>(query(kaOrEmpty(element))); });
    return answers;
}

template <auto query>
kaArray* askPlainly(Arguments arguments) {
    return askEach(arguments[1], query);
}

bool isReal(const kaArray* value) {
    return !kaIsContainer(value) && !kaIsObject(value) && !kaIsComplex(value);
}

kaArray* askClass(Arguments arguments) {
    const auto name = kaArray2String(arguments[2]);
    if (!name) kaErrMsgIdAndTxt("KORVEX:cellfun:InvalidString", "Could not get string.");
    return askEach(arguments[1],
                   [&](const kaArray* value) { return kaGetClassName(value) == *name; });
}

kaArray* askSize(Arguments arguments) {
    const kaArray* number = arguments[2];
    if (!kaIsDouble(number) || !kaIsIntScalar(number) || kaGetScalar(number) < 1) {
        kaErrMsgIdAndTxt("KORVEX:cellfun:InvalidThirdInput",
                         "Dimension number must be a positive scalar integer.");
    }
    const auto dimension = convertElement<std::size_t>(kaGetScalar(number)) - 1;
    return askEach(arguments[1], [dimension](const kaArray* value) {
        const Dimensions dims = kaGetDimensions(value);
        return dimension < dims.size() ? dims[dimension] : 1;
    });
}

struct CellQuery {
    std::string_view word;
    std::size_t inputs;
    kaArray* (*ask)(Arguments);
};

constexpr CellQuery cellQueries[] = {
    {"isreal", 2, askPlainly<isReal>},
    {"isempty", 2, askPlainly<kaIsEmpty>},
    {"islogical", 2, askPlainly<kaIsLogical>},
    {"isclass", 3, askClass},
    {"size", 3, askSize},
    {"length", 2, askPlainly<kaGetLength>},
    {"ndims", 2, askPlainly<kaGetNumberOfDimensions>},
    {"prodofsize", 2, askPlainly<kaGetNumberOfElements>},
};

}  // namespace

kaArray* cellfunNamedFastPath(Arguments arguments) {
    if (arguments.size() < 2) kaErrMsgIdAndTxt("KORVEX:cellfun:TooFewInputs", "Too few inputs.");
    if (arguments.size() > 3) kaErrMsgIdAndTxt("KORVEX:cellfun:TooManyInputs", "Too many inputs.");
    const auto word = kaArray2String(arguments[0]);
    if (!word) {
        kaErrMsgIdAndTxt("KORVEX:cellfun:InvalidFirstInput", "Function name must be a string.");
    }
    if (!kaIsCell(arguments[1])) {
        kaErrMsgIdAndTxt("KORVEX:cellfun:InvalidSecondInput", "cellfun works only on cells.");
    }

    const auto* query = std::ranges::find(cellQueries, *word, &CellQuery::word);
    if (query == std::end(cellQueries)) {
        kaErrMsgIdAndTxt("KORVEX:cellfun:UnknownOption", "Unknown option.");
    }
    if (arguments.size() != query->inputs) {
        kaErrMsgIdAndTxt("KORVEX:cellfun:InvalidInput", "Incorrect number of inputs.");
    }
    return query->ask(arguments);
}
