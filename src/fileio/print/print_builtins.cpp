// sprintf, sprintfc and fprintf. None raises an error for a bad format or for too few values: the
// output ends there, and the reason is a further output or the file's last error.
#include <clocale>

#include "fileio/print/cell_printer.h"
#include "fileio/print/output_string_stream.h"
#include "fileio/print/print_driver.h"
#include "fileio/stream/escapes.h"
#include "fileio/stream/file_table.h"
#include "frame/handler.h"

using namespace Vantrel::FileIO;

namespace {

void checkFormat(const kaArray* format) {
    if (!kaIsChar(format)) kaErrMsg(HostMessage::FormatNotText);
}

// Ensures the full and plain arrays that `printDriver::run` requires. It is called before any
// output, so a bad value leaves no half-printed text.
void checkValues(Arguments values, std::string_view idPrefix) {
    for (const kaArray* value : values) {
        if (!kaIsPlain(value)) {
            kaErrMsgIdAndTxt((std::string(idPrefix) + "invalidInputType").c_str(),
                             "Function is not defined for '%s' inputs.",
                             kaGetClassName(value).c_str());
        }
        if (kaIsSparse(value)) {
            kaErrMsgIdAndTxt((std::string(idPrefix) + "invalidInputAttribute").c_str(),
                             "Function is not defined for sparse inputs.");
        }
    }
}

/// The format in the user's language, still with its escapes.
std::u16string translatedFormat(const kaArray* format) {
    const std::string original = kaArrayToStdString(format);
    const char* translated = svXlate(original.c_str());
    // The pointers are compared, not the texts: the same pointer back means no translation, and
    // the characters then come from the array itself, not by way of the narrow copy.
    if (translated != original.c_str()) return lcp_to_utf16(translated);
    return std::u16string(kaGetChars(format));
}

void makeSprintfResult(int nlhs, kaArray* plhs[], std::u16string_view format, Arguments values) {
    outputStringStream output;
    const IoStatus status = printDriver(format, "KORVEX:sprintf:").run(PrintOutput(output), values);
    // Taken whatever the status, so text printed before a failure is still returned.
    plhs[0] = output.takeBuffer();
    if (nlhs > 1) plhs[1] = kaCreateString(ioErrorMessage(status));
}

void makeSprintfcResult(int nlhs, kaArray* plhs[], std::u16string_view format,
                        const kaArray* matrix, bool iSuffix) {
    const PrintFormatParser parser(format, {"KORVEX:sprintfc:", iSuffix});
    // Refused with an error before any cell is printed.
    if (parser.numberingMode() == NumberingMode::Numbered) {
        kaErrMsgIdAndTxt("KORVEX:sprintfc:invalidFormatType",
                         "Numbered argument format conversions are not supported for sprintfc");
    }

    CellPrinter printer(parser, matrix, iSuffix);
    plhs[0] = printer.printCells();
    if (nlhs > 1) plhs[1] = kaCreateString(ioErrorMessage(printer.status()));
    if (nlhs > 2) plhs[2] = kaCreateLogicalScalar(parser.endsLeftAligned());
}

}  // namespace

// Owns its copy of the format, as escapes are replaced in place. A bad escape does not stop the
// printing, but outranks the print's own status in `lastError_`. The result is for this call
// alone: with the stream's counter at 100 before and 112 after, it is 12.
std::uint64_t vlAbsFile::fprintf(std::u16string format, Arguments values) {
    const bool escapesValid = processEscapes(format);
    fileStream* output = beginByteAccess();
    if (!output) return 0;

    const std::uint64_t before = output->bytesWritten();
    const IoStatus status =
        printDriver(format, "KORVEX:fprintf:").run(PrintOutput(*output), values);
    lastError_ = escapesValid ? status : IoStatus::InvalidFormat;
    // Last, so that lost data is what the last error tells of.
    flush();
    return output->bytesWritten() - before;
}

void bnFprintfFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    // Holds for the whole process, and keeps the decimal point of the C library a full stop.
    std::setlocale(LC_NUMERIC, "C");
    if (nrhs < 1) kaErrMsg(HostMessage::NotEnoughInputs);
    if (nlhs > 1) kaErrMsg(HostMessage::TooManyOutputs);

    Arguments arguments = argumentsOf(nrhs, prhs);
    int identifier = 1;
    // An integer scalar in front is the file identifier and is cut off, so `arguments[0]` is the
    // format either way: for (3, '%d', 7) the values are just 7. Without one, identifier 1 is
    // used.
    if (kaIsIntScalar(prhs[0])) {
        if (nrhs < 2) kaErrMsg(HostMessage::NoFormat);
        identifier = fidFromArgument(prhs[0]);
        checkFormat(prhs[1]);
        arguments = arguments.subspan(1);
    } else if (!kaIsChar(prhs[0])) {
        kaErrMsg(HostMessage::BadFileId);
    }
    vlAbsFile& file = lookupFile(identifier);
    const Arguments values = arguments.subspan(1);
    checkValues(values, "KORVEX:printf:");

    const std::uint64_t bytes = file.fprintf(translatedFormat(arguments[0]), values);
    // The count is left out only when the text goes to the screen and no output was asked for;
    // another file sets it even with `nlhs` 0.
    if (nlhs > 0 || !file.isScreen()) plhs[0] = kaCreateDoubleScalar(static_cast<double>(bytes));
}

void bnSprintfFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    if (nrhs < 1) kaErrMsg(HostMessage::NotEnoughInputs);
    if (nlhs > 2) kaErrMsg(HostMessage::TooManyOutputs);
    checkFormat(prhs[0]);
    const Arguments values = argumentsOf(nrhs, prhs).subspan(1);
    checkValues(values, "KORVEX:printf:");

    // Translation comes first, while the escapes still stand as in the array. The string must
    // outlive the driver, which works on a view of it.
    std::u16string format = translatedFormat(prhs[0]);
    processEscapes(format);
    makeSprintfResult(nlhs, plhs, format, values);
}

void bnSprintfcFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 3, .minIn = 2, .maxIn = 3});
    checkFormat(prhs[0]);
    // Only the second argument holds values; the third is a flag, false when left out.
    checkValues({prhs + 1, 1}, "KORVEX:sprintfc:");
    if (nrhs > 2 && !kaIsLogical(prhs[2])) {
        kaErrMsgIdAndTxt("KORVEX:sprintfc:invalidInputType",
                         "Third argument to sprintfc must be a logical");
    }
    const bool iSuffix = nrhs > 2 && kaIsLogicalScalarTrue(prhs[2]);

    std::u16string format = translatedFormat(prhs[0]);
    processEscapes(format);
    makeSprintfcResult(nlhs, plhs, format, prhs[1], iSuffix);
}
