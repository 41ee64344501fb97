// textscan(fid or string, format, [count], name, value, ...)
#include "fileio/stream/file_table.h"
#include "fileio/textscan/textscan.h"

using namespace Vantrel::FileIO;

namespace {

/// A negative count, or one too large to reach, sets no limit.
Textscan::RowCount rowCount(const kaArray* argument) {
    const double count = kaGetScalar(argument);
    return count >= 0 ? truncatedTo<std::uint64_t>(count) : std::nullopt;
}

void runTextscan(vlAbsFile* file, int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 2, .minIn = 2, .maxIn = unlimited});
    const auto source =
        file ? TextscanStream::over(*file) : TextscanStream::over(kaGetChars(prhs[0]));

    if (!kaIsChar(prhs[1]) && !kaIsEmpty(prhs[1])) {
        kaErrMsgIdAndTxt("KORVEX:textscan:SecondInput",
                         "Second input must be empty or a format string.");
    }
    const std::string format = kaIsChar(prhs[1]) ? getEscapedString(prhs[1], "Format") : "";
    const bool hasCount = nrhs > 2 && isRealNumericScalar(prhs[2]);
    const TextscanOptions options = parseOptions(argumentsOf(nrhs, prhs).subspan(hasCount ? 3 : 2));

    plhs[0] = Textscan(options, *source).read(format, hasCount ? rowCount(prhs[2]) : std::nullopt);
    if (nlhs > 1) plhs[1] = kaCreateDoubleScalar(source->position());
}

}  // namespace

void bnTextscanFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    if (nrhs == 0 || kaIsEmpty(prhs[0])) {
        kaErrMsgIdAndTxt("KORVEX:textscan:NoInput", "First input can not be empty.");
    }
    if (!kaIsDouble(prhs[0]) && !kaIsChar(prhs[0])) {
        kaErrMsgIdAndTxt("KORVEX:textscan:WrongInputType",
                         "First input must be of type double or string.");
    }
    runTextscan(kaIsDouble(prhs[0]) ? &fileFromArgument(prhs[0]) : nullptr, nlhs, plhs, nrhs, prhs);
}
