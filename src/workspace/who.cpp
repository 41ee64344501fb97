// The builtins who and whos.

#include <algorithm>
#include <limits>
#include <memory>

#include "korvex/console.h"

#include "frame/handler.h"
#include "workspace/name_filter.h"
#include "workspace/var_storage.h"
#include "workspace/whos_table.h"

namespace {

// isFile is kept apart from fileName, so that "-file" without a name still selects a file and
// openListedFile can then refuse the empty name.
struct VarQueryArgs {
    std::vector<std::string> patterns;
    std::string fileName;
    bool isFile = false;
    bool isGlobal = false;
    bool isRegexp = false;
};

// Options and patterns may come in any order. "global" must be in lower case, while "-file" and
// "-regexp" match in any case. An option word directly after "-file" is still taken as an option
// and the name stays awaited: "-file", "global", "x" gives isGlobal and the file name "x".
VarQueryArgs parseVarQueryArgs(Arguments arguments) {
    std::vector<std::string> texts;
    for (const kaArray* argument : arguments) texts.push_back(stringArgument(argument));

    VarQueryArgs args;
    bool expectsFileName = false;
    for (std::string& text : texts) {
        if (text == "global") {
            args.isGlobal = true;
        } else if (utEqualsIgnoringCase(text, "-regexp")) {
            args.isRegexp = true;
        } else if (utEqualsIgnoringCase(text, "-file")) {
            args.isFile = expectsFileName = true;
        } else if (!std::exchange(expectsFileName, false)) {
            args.patterns.push_back(std::move(text));
        } else if (args.fileName.empty()) {
            args.fileName = std::move(text);
        } else {
            kaErrMsgIdAndTxt("KORVEX:whos:multipleFilesDetected",
                             "More than one '-file' option is specified. Only one is allowed.");
        }
    }
    return args;
}

// For a file, isGlobal filters the entries; in memory, it chooses which workspace is listed.
std::unique_ptr<VarStorageType> openStorage(const VarQueryArgs& args) {
    if (args.isFile) return std::make_unique<VarTypeFile>(args.fileName, args.isGlobal);
    return std::make_unique<VarTypeMemory>(args.isGlobal ? inGetGlobalWS() : inGetCurrentWS());
}

/// The innermost level first, then by name.
bool compareVars(const BaseVar& a, const BaseVar& b) {
    return a.level != b.level ? a.level > b.level : a.name < b.name;
}

// run() fixes the order of work: makeVar() receives all the sorted records before makeOutput() or
// print() uses them. The derived classes add to their lists and never clear them, so an object
// serves a single run.
class BaseVarQuery {
public:
    virtual ~BaseVarQuery() = default;

    void run(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
        checkCounts(nlhs, nrhs, {.maxOut = 1, .maxIn = unlimited});
        const bool foundAny = collectRecords(parseVarQueryArgs(argumentsOf(nrhs, prhs)));
        // A requested output is made even when nothing was found. print() is called with at least
        // one record, which both versions need: one takes the maximum of the names, the other the
        // front of the records.
        if (nlhs == 1) {
            plhs[0] = makeOutput();
        } else if (foundAny) {
            print();
        }
    }

private:
    virtual void makeVar(const StoredVariable& variable) = 0;
    virtual kaArray* makeOutput() const = 0;
    virtual void print() const = 0;

    bool collectRecords(const VarQueryArgs& args) {
        const NameFilter filter(args.patterns, args.isRegexp);
        std::vector<StoredVariable> variables = openStorage(args)->variables();
        std::erase_if(variables, [&](const StoredVariable& variable) {
            return !filter.nameMatches(variable.identity.name);
        });
        // printWhosTable reads the highest level from the first record and starts a group wherever
        // the level changes, so it depends on this order. Being stable, the sort leaves variables
        // of equal level and name in storage order.
        std::ranges::stable_sort(variables, compareVars, &StoredVariable::identity);
        for (const StoredVariable& variable : variables) makeVar(variable);
        return !variables.empty();
    }
};

class WhoVarQuery final : public BaseVarQuery {
    void makeVar(const StoredVariable& variable) override {
        names_.push_back(variable.identity.name);
    }

    kaArray* makeOutput() const override {
        if (names_.empty()) return kaCreateCellMatrix(0, 0);
        return createCellOfStrings(names_, Orientation::Column);
    }

    void print() const override {
        // The longest name plus two blanks, so that neighbouring columns never touch.
        const std::size_t width = std::ranges::max(names_, {}, &std::string::size).size() + 2;
        // Clamped before the cast, because a negative count would turn into a huge unsigned
        // number.
        const auto room = static_cast<std::size_t>(std::max(ioGetNumWindowColumns() - 1, 0));
        // The inner maximum prevents a division by zero when a name is wider than the window. With
        // 80 columns and a width of 10, room is 79 and 7 names fit, so 15 names take 15 / 7 + 1 =
        // 3 rows.
        const std::size_t rows = names_.size() / std::max<std::size_t>(room / width, 1) + 1;
        utPuts(svXlate("\nYour variables are:\n"));
        for (std::size_t row = 0; row < rows; ++row) {
            utPuts("\n");
            // Stepping by rows makes the names read downwards: with 3 rows, the first line shows
            // names 0, 3, 6 and so on.
            for (std::size_t i = row; i < names_.size(); i += rows) {
                utPrintf("%-*s", static_cast<int>(width), names_[i].c_str());
            }
        }
        utPuts("\n\n");
    }

    std::vector<std::string> names_;
};

kaArray* createSizeRow(const std::vector<double>& size) {
    // An empty size becomes a 0-by-0 matrix, not a 1-by-0 one.
    kaArray* row = kaCreateDoubleMatrix(size.empty() ? 0 : 1, size.size());
    std::ranges::copy(size, kaWritableElements<double>(row).begin());
    return row;
}

void fillStructElement(kaArray* output, std::size_t index, const WhosVar& record) {
    const auto set = [&](const char* field, kaArray* value) {
        kaSetField(output, index, field, value);
    };
    // Stands for a missing byte count, which the printed table leaves blank instead.
    constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
    set("name", kaCreateString(record.name));
    set("size", createSizeRow(record.size));
    set("bytes", kaCreateDoubleScalar(record.bytes ? static_cast<double>(*record.bytes) : unknown));
    set("class", kaCreateString(record.className));
    set("global", kaCreateLogicalScalar(record.global));
    set("sparse", kaCreateLogicalScalar(record.sparse));
    set("complex", kaCreateLogicalScalar(record.complex));
    set("nesting", createStruct({{"function", kaCreateString(record.nestingFunction)},
                                 {"level", kaCreateDoubleScalar(record.level)}}));
    set("persistent", kaCreateLogicalScalar(record.persistent));
}

class WhosVarQuery final : public BaseVarQuery {
    void makeVar(const StoredVariable& variable) override { records_.emplace_back(variable); }

    kaArray* makeOutput() const override {
        // Without records this is a 0-by-1 struct that still has its fields. The names here must
        // agree with those that fillStructElement sets.
        kaArray* output = kaCreateStructMatrix(records_.size(), 1,
                                               {"name", "size", "bytes", "class", "global",
                                                "sparse", "complex", "nesting", "persistent"});
        for (std::size_t i = 0; i < records_.size(); ++i) fillStructElement(output, i, records_[i]);
        return output;
    }

    void print() const override { printWhosTable(records_); }

    std::vector<WhosVar> records_;
};

}  // namespace

void bnWhoFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    WhoVarQuery().run(nlhs, plhs, nrhs, prhs);
}

void bnWhosFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    WhosVarQuery().run(nlhs, plhs, nrhs, prhs);
}
