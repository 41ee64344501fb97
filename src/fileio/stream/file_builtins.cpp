// fopen, fclose, fseek, ftell, ferror, feof and fgets.

#include <algorithm>
#include <array>

#include "fileio/stream/file_table.h"
#include "frame/handler.h"

using namespace Vantrel::FileIO;

namespace {

constexpr AttributeError badFileName{"KORVEX:badfilename_ka", "Invalid filename."};
constexpr AttributeError badEncoding{"KORVEX:fopen:EncodingString", "Encoding must be a string."};

/// 0-by-0 when there are no numbers.
template <class Numbers>
kaArray* createDoubleRow(const Numbers& numbers) {
    kaArray* row = kaCreateDoubleMatrix(numbers.empty() ? 0 : 1, numbers.size());
    // The copy converts to double, so the characters of a terminator come out as their codes: CR
    // LF gives [13 10].
    std::ranges::copy(numbers, kaWritableElements<double>(row).begin());
    return row;
}

kaArray* createStatus(bool succeeded) {
    return kaCreateDoubleScalar(succeeded ? 0 : -1);
}

/// What a file was opened with; empty texts for anything that is no open file.
void describeFile(int nlhs, kaArray* plhs[], const kaArray* argument) {
    // An argument that yields no `int` is treated as -1, the number `fopen` itself returns for a
    // failure.
    const int identifier = truncatedTo<int>(scalarOrDefault(argument, -1)).value_or(-1);
    // The views start out empty, which is the answer when no file is found. The name is borrowed
    // from the open file and becomes an array below, while that file still exists.
    std::array<std::string_view, 4> facts;
    if (const vlAbsFile* file = fileTable().findFile(identifier)) {
        facts = {file->name(), file->permission().text(),
                 utGetDataSizeTypeName(file->machineFormat().format()), file->encodingName()};
    }
    // The first slot is filled even when the caller asks for no output. The caller's limit of four
    // outputs keeps `i` inside `facts`.
    for (int i = 0; i < std::max(nlhs, 1); ++i) plhs[i] = kaCreateString(facts[i]);
}

FileMgr::Opened openFile(Arguments arguments) {
    FilePermission permission;
    MachineFormat machineFormat;
    CharAttrValidator encoding(badEncoding);
    if (arguments.size() > 1) permission.setFromArray(arguments[1]);
    if (arguments.size() > 2) machineFormat.setFromArray(arguments[2]);
    if (arguments.size() > 3) encoding.setFromArray(arguments[3]);

    // The settings have been taken in by now but not checked, so a bad name is reported ahead of
    // whatever the three checks below find.
    if (!kaIsChar(arguments[0])) badFileName.raise();
    permission.check();
    machineFormat.check();
    encoding.check();
    // The whole name: cut at a NUL, it would be that of another file.
    return fileTable().openFile(kaArrayToStdString(arguments[0]), permission, machineFormat,
                                encoding.text());
}

SeekOrigin originOf(const kaArray* argument) {
    const auto word = kaArray2String(argument);
    // The default -2 is none of the accepted numbers, so an argument without a scalar can match by
    // its word alone. The words are compared exactly, in lower case.
    const double number = scalarOrDefault(argument, -2);
    if (word == "bof" || number == -1) return SeekOrigin::Start;
    if (word == "cof" || number == 0) return SeekOrigin::Current;
    if (word == "eof" || number == 1) return SeekOrigin::End;
    kaErrMsg(HostMessage::BadOrigin);
}

std::size_t characterLimitOf(const kaArray* argument) {
    if (!kaIsDouble(argument)) {
        kaSimpleErrMsgIdAndTxt("KORVEX:fgets:ncharMustBeDouble",
                               "Second argument for fgets must be of class double.");
    }
    // Must precede `kaGetScalar`, so that there is an element to read.
    if (kaIsEmpty(argument)) kaErrMsg(HostMessage::EmptyCount);
    const double limit = kaGetScalar(argument);
    // Written as a negation so that NaN is refused too; `limit < 0` would let it pass. Zero is
    // accepted.
    if (!(limit >= 0)) {
        kaSimpleErrMsgIdAndTxt(
            "KORVEX:fgets:InvalidSize",
            "fgets second argument has to be greater than zero. Use Inf to get all.");
    }
    // A fraction is cut off, 2.7 giving 2. Inf fits no `size_t` and so becomes `noLimit`.
    return truncatedTo<std::size_t>(limit).value_or(fileStream::noLimit);
}

}  // namespace

void bnFopenFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 4, .minIn = 1, .maxIn = 4});
    // A lone argument that is not text asks about an open file. This must come before `openFile`,
    // which raises an error for a name that is not text.
    if (nrhs == 1 && !kaIsChar(prhs[0])) return describeFile(nlhs, plhs, prhs[0]);
    // The word has this meaning only as the sole argument; with a permission after it, `all` is an
    // ordinary file name.
    if (nrhs == 1 && kaGetChars(prhs[0]) == u"all") {
        plhs[0] = createDoubleRow(fileTable().openFiles());
        return;
    }

    // The result comes first, so that running out of memory cannot lose an open file's identifier.
    plhs[0] = kaCreateDoubleScalar(-1);
    if (nlhs > 1) plhs[1] = kaCreateString("");
    const auto [identifier, error] = openFile(argumentsOf(nrhs, prhs));
    kaWritableElements<double>(plhs[0])[0] = identifier;
    // The identifier is already stored at this point, so a failure to allocate the message does
    // not lose it.
    if (nlhs > 1 && error != IoStatus::Ok) plhs[1] = kaCreateString(ioErrorMessage(error));
}

void bnCloseFileFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 1});
    if (kaIsChar(prhs[0])) {
        if (stringArgument(prhs[0]) != "all") kaErrMsg(HostMessage::BadCloseOption);
        plhs[0] = createStatus(fileTable().closeAll());
    } else {
        // Closing a single file either raises an error or gives 0; a status of -1 can come only
        // from `all`.
        if (!fileTable().closeFile(fidFromArgument(prhs[0]))) kaErrMsg(HostMessage::BadFileId);
        plhs[0] = createStatus(true);
    }
}

void bnFseekFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 3, .maxIn = 3});
    vlAbsFile& file = fileFromArgument(prhs[0]);
    const kaArray* offset = prhs[1];
    const kaArray* origin = prhs[2];
    // Integer classes pass as well; `vlAbsFile::fseek` converts the offset to 64 bits itself.
    if (!kaIsNumeric(offset)) {
        kaSimpleErrMsgIdAndTxt("KORVEX:fseek:offsetMustBeDouble",
                               "Offset must be of class double.");
    }
    if (!kaIsDouble(origin) && !kaIsChar(origin)) {
        kaSimpleErrMsgIdAndTxt("KORVEX:fseek:originMustBeDouble",
                               "Origin must be of class double or char.");
    }
    // `vlAbsFile::fseek` relies on a numeric scalar, so arrays and complex values have to stop
    // here.
    if (!kaIsScalar(offset) || kaIsComplex(offset)) kaErrMsg(HostMessage::BadOffset);
    // The origin is decoded before the seek begins, so a bad one leaves the position and the last
    // error as they were.
    plhs[0] = createStatus(file.fseek(offset, originOf(origin)));
}

void bnFilePositionFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 1});
    // A double holds positions exactly up to 2^53. The call also resets the last error, as any new
    // operation does.
    plhs[0] = kaCreateDoubleScalar(static_cast<double>(fileFromArgument(prhs[0]).ftell()));
}

void bnFileErrorFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 2, .minIn = 1, .maxIn = 2});
    vlAbsFile& file = fileFromArgument(prhs[0]);
    // Read before the clearing below, so that a call with `clear` still returns the error it
    // removes. A wrong option raises its error before anything is cleared.
    const IoStatus status = file.lastError();
    if (nrhs > 1) {
        if (!kaIsChar(prhs[1])) kaErrMsg(HostMessage::ClearNotText);
        if (stringArgument(prhs[1]) != "clear") kaErrMsg(HostMessage::BadClearOption);
        file.clearError();
    }
    plhs[0] = kaCreateString(ioErrorMessage(status));
    if (nlhs > 1) plhs[1] = kaCreateDoubleScalar(static_cast<int>(status));
}

void bnEndOfFileFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 1, .maxIn = 1});
    // This query begins an operation of its own, so a later `ferror` no longer gives the outcome
    // of the read before it.
    plhs[0] = kaCreateDoubleScalar(fileFromArgument(prhs[0]).feof());
}

void bnFgetsFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 2, .minIn = 1, .maxIn = 2});
    vlAbsFile& file = fileFromArgument(prhs[0]);
    auto [text, terminatorLength] =
        file.fgets(nrhs > 1 ? characterLimitOf(prhs[1]) : fileStream::noLimit);
    if (nlhs > 1) {
        // With no terminator, `text` may be the double -1, which has no characters to look at; the
        // empty view then gives a 0-by-0 result.
        const auto line = terminatorLength != 0 ? kaGetChars(text) : std::u16string_view();
        // For `ab` followed by CR LF the line has 4 units and a terminator of 2, so the part from
        // index 2 on is returned.
        plhs[1] = createDoubleRow(line.substr(line.size() - terminatorLength));
    }
    plhs[0] = text;
}
