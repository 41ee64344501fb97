// klintplx, ktree and xktok: the host's analyser, parse tree and tokenizer, with arrays for
// answers.

#include <array>

#include "korvex/analysis.h"

#include "frame/handler.h"

namespace {

/// A double matrix with a row for each item; `cellsOf` gives the numbers of one row as an array.
template <class Items, class Cells>
kaArray* createTable(const Items& items, Cells cellsOf) {
    constexpr std::size_t columns = std::tuple_size_v<decltype(cellsOf(items[0]))>;
    kaArray* table = kaCreateDoubleMatrix(items.size(), columns);
    const auto values = kaWritableElements<double>(table);
    for (std::size_t row = 0; row < items.size(); ++row) {
        const auto cells = cellsOf(items[row]);
        for (std::size_t column = 0; column < columns; ++column) {
            values[column * items.size() + row] = cells[column];
        }
    }
    return table;
}

// ---- klintplx -----------------------------------------------------------------------------------

kaArray* createLocation(const std::array<int, 6>& lines) {
    std::vector<std::array<int, 3>> places{{lines[0], lines[1], lines[2]}};
    if (lines[3] != 0) places.push_back({lines[3], lines[4], lines[5]});
    return createTable(places, [](const auto& place) { return place; });
}

kaArray* createFindings(const std::vector<KLINT_MESS>& findings) {
    kaArray* records = kaCreateStructMatrix(findings.size(), findings.empty() ? 0 : 1,
                                            {"loc", "id", "message", "fix"});
    for (std::size_t i = 0; i < findings.size(); ++i) {
        kaSetField(records, i, "loc", createLocation(findings[i].lines));
        kaSetField(records, i, "id", kaCreateString(findings[i].id));
        kaSetField(records, i, "message", kaCreateString(findings[i].message));
        kaSetField(records, i, "fix", kaCreateDoubleScalar(static_cast<int>(findings[i].fix)));
    }
    return records;
}

kaArray* findingsByFile(std::span<const std::string> files) {
    kaArray* cell = kaCreateCellMatrix(files.size(), 1);
    for (std::size_t i = 0; i < files.size(); ++i) {
        kaSetCell(cell, i, createFindings(KLINT::klint_file(files[i])));
    }
    return cell;
}

std::vector<std::string> analyserWords(int nlhs, Arguments arguments) {
    constexpr std::string_view identifier = "KORVEX:klintplx:NotString";
    std::vector<std::string> words;
    for (const kaArray* argument : arguments) {
        const auto word = kaArray2String(argument);
        if (!word) kaSimpleErrMsgIdAndTxt(identifier, "Argument cannot be converted to a string.");
        if (word == "-struct" && nlhs == 0) {
            kaSimpleErrMsgIdAndTxt(identifier, "-struct requires an output argument.");
        }
        words.push_back(*word);
    }
    return words;
}

// ---- ktree --------------------------------------------------------------------------------------

void describeNodeKinds(int nlhs, kaArray* plhs[]) {
    const std::vector<std::string> names(KTREE::nodenames().begin(), KTREE::nodenames().end());
    plhs[0] = createCellOfStrings(names, Orientation::Column);
    if (nlhs > 1) {
        plhs[1] = kaCreateStructMatrix(1, 1, names);
        for (std::size_t i = 0; i < names.size(); ++i) {
            kaSetFieldByNumber(plhs[1], 0, i, kaCreateDoubleScalar(static_cast<double>(i + 1)));
        }
    }
    if (nlhs > 2) plhs[2] = kaCreateString(KTREE::version());
}

KTREE::Tables parseTables(Arguments arguments) {
    if (!std::ranges::all_of(arguments, kaIsChar)) {
        return {.message = "The argument(s) to ktree must be strings"};
    }
    KTREE builder;
    bool fromFile = false;
    for (const kaArray* argument : arguments.subspan(1)) {
        const std::string option = stringArgument(argument);
        if (option == "-file") {
            fromFile = true;
        } else if (!option.empty()) {
            builder.lint_option(option == "-comments" ? "com" : option.substr(1));
        }
    }
    const std::string input = stringArgument(arguments[0]);
    return fromFile ? builder.klint_file(input) : builder.klint_text(input);
}

std::array<int, 10> nodeCells(const KTREE::NodeRow& n) {
    return {n.kind,   n.firstChild, n.nextSibling, n.parent,     n.line,
            n.column, n.symbol,     n.text,        n.childCount, n.silent};
}

std::array<int, 5> symbolCells(const KTREE::SymbolRow& s) {
    return {s.name, s.scope, s.role, s.timesSet, s.timesUsed};
}

// ---- xktok --------------------------------------------------------------------------------------

bool isSignificant(std::uint8_t kind) {
    constexpr std::uint8_t insignificant[] = {9,   10,  100, 101, 102, 103, 105,
                                              106, 107, 108, 109, 110, 111, 116};
    return std::ranges::count(insignificant, kind & 0x7F) == 0;
}

}  // namespace

void bnKlintplxFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .maxIn = unlimited});
    std::vector<std::string> words = analyserWords(nlhs, argumentsOf(nrhs, prhs));
    KLINT analyser;
    analyser.handle_arguments(words);
    const bool asStructs = std::ranges::count(words, "-struct") != 0;
    std::erase_if(words, [](const std::string& word) { return word.starts_with('-'); });
    if (asStructs) {
        plhs[0] = findingsByFile(words);
        return;
    }
    HostString report;
    for (const std::string& file : words) {
        if (words.size() > 1) report.append("========== ").append(file).append(" ==========\n");
        for (const KLINT_MESS& finding : KLINT::klint_file(file)) {
            report.append(analyser.describe(finding));
        }
        if (nlhs == 0) utPuts(std::exchange(report, {}));
    }
    if (nlhs > 0) plhs[0] = kaCreateString(report);
}

void bnKtreeFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    constexpr int mostInputs = 10;
    checkCounts(nlhs, nrhs, {.maxOut = 3, .maxIn = unlimited});
    if (nrhs == 0) return describeNodeKinds(nlhs, plhs);

    KTREE::Tables tables = parseTables(argumentsOf(std::min(nrhs, mostInputs), prhs));
    const bool failed = !tables.message.empty();
    if (failed) {
        tables.nodes = {{.kind = KTREE::errorKind, .text = 1}};
        tables.strings = {tables.message};
    }
    plhs[0] = createTable(tables.nodes, nodeCells);
    if (nlhs > 1) {
        plhs[1] = failed ? kaCreateDoubleMatrix(0, 0) : createTable(tables.symbols, symbolCells);
    }
    if (nlhs > 2) {
        plhs[2] = tables.strings.empty() ? kaCreateCellMatrix(0, 0)
                                         : createCellOfStrings(tables.strings, Orientation::Column);
    }
}

void bnXktokFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    if (nrhs != 1 || nlhs > 2) {
        kaSimpleErrMsgIdAndTxt("KORVEX:xktok:usage", "Usage: one input, one or two outputs.");
    }
    const std::size_t rows = kaGetM(prhs[0]);
    if (!kaIsCell(prhs[0]) || (rows != 0 && kaGetN(prhs[0]) != 1)) {
        kaSimpleErrMsgIdAndTxt("KORVEX:xktok:cell", "Input to xktok must be a nx1 cell array.");
    }

    ArrayPtr starts(kaCreateDoubleMatrix(rows, rows == 0 ? 0 : 1));
    ArrayPtr faults(kaCreateDoubleMatrix(rows, rows == 0 ? 0 : 1));
    KTOK tokenizer;
    double statementLine = 1;
    for (std::size_t i = 0; i < rows; ++i) {
        const auto text = kaArray2String(kaGetCell(prhs[0], i));
        if (!text) {
            kaSimpleErrMsgIdAndTxt(
                "KORVEX:xktok:char",
                "cell array argument to xktok contains a non-character element.");
        }
        const bool continues = tokenizer.is_contin();
        const KTOK::Line line = tokenizer.lex_line(*text);
        const bool blank = std::ranges::none_of(line.kinds, isSignificant);
        if (!continues) statementLine = blank ? 0 : static_cast<double>(i + 1);
        kaWritableElements<double>(starts.get())[i] = blank ? 0 : statementLine;
        kaWritableElements<double>(faults.get())[i] = line.faulty;
    }
    plhs[0] = starts.release();
    if (nlhs > 1) plhs[1] = faults.release();
}
