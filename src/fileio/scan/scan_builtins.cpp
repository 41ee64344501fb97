// sscanf and fscanf. Neither raises an error for a bad format or for input that does not match it:
// the scan ends there, and the reason is a further output or the file's last error.
#include <clocale>

#include "fileio/scan/input_string_stream.h"
#include "fileio/scan/scan_driver.h"
#include "fileio/stream/escapes.h"
#include "fileio/stream/file_table.h"
#include "frame/handler.h"

using namespace Vantrel::FileIO;

namespace {

/// The arguments after the source: the format, still with its escapes, and maybe a size.
struct ScanRequest {
    // The format is checked before the size, so a call with both wrong raises the error for the
    // format. `checkValid` runs even when no size argument was given.
    explicit ScanRequest(Arguments arguments) {
        if (!kaIsChar(arguments[1])) kaErrMsg(HostMessage::FormatNotText);
        if (arguments.size() > 2) size.setFromArray(arguments[2]);
        size.checkValid();
        format = kaGetChars(arguments[1]);
    }

    std::u16string format;
    SizeAttribute size;
};

ReadResult nothingRead(std::size_t rows, std::size_t columns) {
    return {ArrayPtr(kaCreateDoubleMatrix(rows, columns)), 0};
}

// The first output is set even when `nlhs` is 0. `release` hands the array over to `plhs`, so
// `result` no longer frees it.
void storeResult(int nlhs, kaArray* plhs[], ReadResult result) {
    plhs[0] = result.values.release();
    if (nlhs > 1) plhs[1] = kaCreateDoubleScalar(static_cast<double>(result.count));
}

void makeSscanfResult(int nlhs, kaArray* plhs[], inputStringStream& source,
                      std::u16string_view format, const SizeAttribute& size) {
    IoStatus status = IoStatus::Ok;
    if (size.readsNothing()) {
        // No driver is built for such a size, so the source is not read and the status stays `Ok`.
        storeResult(nlhs, plhs, nothingRead(size.rows(), size.columns()));
    } else {
        scanDriver driver(source, format, size);
        driver.run();
        status = driver.status();
        // With "%s%d" on "abc" only the word is read, and the result becomes the text "abc".
        // `fscanf` below passes no such flag, and gives 97, 98, 99.
        storeResult(nlhs, plhs, {driver.takeValues(driver.onlyTextRead()), driver.count()});
    }
    if (nlhs > 2) plhs[2] = kaCreateString(ioErrorMessage(status));
    if (nlhs > 3) {
        // This position counts from 1 and names the next unread character: after three consumed
        // characters it is 4.
        plhs[3] = kaCreateDoubleScalar(static_cast<double>(source.charactersConsumed() + 1));
    }
}

}  // namespace

// Escapes are replaced in `format` itself, and literal pieces keep views into it, so it must stay
// unchanged while the driver lives.
ReadResult vlAbsFile::fscanf(const SizeAttribute& size, std::u16string format) {
    const bool escapesValid = processEscapes(format);
    if (size.readsNothing()) {
        beginOperation();
        return nothingRead(size.rows(), size.columns());
    }
    fileStream* source = beginByteAccess();
    if (!source) return nothingRead(0, 0);

    scanDriver driver(*source, format, size);
    const bool completedPass = driver.run();
    lastError_ = driver.status();
    if (!completedPass) probeReadFailure(driver.count() == 0);
    // A bad escape does not stop the scan. Its error is set last, and so replaces whatever the
    // scan reported.
    if (!escapesValid) lastError_ = IoStatus::InvalidFormat;
    return {driver.takeValues(), driver.count()};
}

void bnSscanfFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 4, .minIn = 2, .maxIn = 3});
    if (!kaIsChar(prhs[0])) kaErrMsg(HostMessage::InputNotText);
    ScanRequest request(argumentsOf(nrhs, prhs));

    inputStringStream source(kaGetChars(prhs[0]));
    processEscapes(request.format);
    makeSscanfResult(nlhs, plhs, source, request.format, request.size);
}

void bnFscanfFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    // This setting holds for the whole process, and makes the period the decimal point in the C
    // library's number conversions.
    std::setlocale(LC_NUMERIC, "C");
    checkCounts(nlhs, nrhs, {.maxOut = 2, .minIn = 2, .maxIn = 3});
    vlAbsFile& file = fileFromArgument(prhs[0]);
    ScanRequest request(argumentsOf(nrhs, prhs));
    storeResult(nlhs, plhs, file.fscanf(request.size, std::move(request.format)));
}
