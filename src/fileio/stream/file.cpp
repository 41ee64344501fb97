/*
 * Positions, reads lines from, opens and closes a file through its `fileStream`, and keeps the
 * outcome in `lastError_`. An operation first drops the old outcome, and a failure is then
 * recorded by `fail` or `probeReadFailure`. The operations use `stream_` without a test, so a
 * `vlFile` needs a successful `open` before them. `file_` owns the C file while the stream works
 * on its descriptor, which is why closing writes out the stream first.
 */
#include "fileio/stream/file.h"

#include <cmath>
#include <cstdio>

#include "korvex/kpath.h"

namespace Vantrel::FileIO {
namespace {

/// Why an offset is no 64-bit integer.
IoStatus offsetProblem(const kaArray* offset) {
    // Called when the offset did not convert. NaN is tested first because it also differs from its
    // own truncation and would pass for a fraction.
    const double value = kaGetScalar(offset);
    if (std::isnan(value)) return IoStatus::OffsetNaN;
    if (!isFloatClass(kaGetClassID(offset)) || value != std::trunc(value)) {
        return IoStatus::OffsetNotInteger;
    }
    // What is left is whole but too large: 1e300 and Inf lie after the end, -Inf before the start.
    return value < 0 ? IoStatus::OffsetBeforeStart : IoStatus::OffsetAfterEnd;
}

}  // namespace

vlAbsFile::vlAbsFile(std::string name, FilePermission permission, MachineFormat machineFormat)
    : name_(std::move(name)),
      permission_(std::move(permission)),
      machineFormat_(std::move(machineFormat)) {}

// ---- Outcomes -----------------------------------------------------------------------------------

void vlAbsFile::clearError() {
    lastError_ = IoStatus::Ok;
    stream_->clearError();
}

void vlAbsFile::beginOperation() {
    lastError_ = IoStatus::Ok;
    // Resets the error alone. `clearError` would also drop the end-of-file state, which `feof`
    // reads right after this call.
    stream_->setError(IoStatus::Ok);
}

fileStream* vlAbsFile::beginByteAccess() {
    beginOperation();
    if (stream_->carry().finish()) return stream_.get();
    lastError_ = IoStatus::CarryWriteFailed;
    return nullptr;
}

bool vlAbsFile::fail(IoStatus fallback) {
    lastError_ = orElse(stream_->error(), fallback);
    return false;
}

bool vlAbsFile::flush() {
    return !permission_.autoFlush() || stream_->flush() || fail(IoStatus::FlushFailed);
}

void vlAbsFile::probeReadFailure(bool nothingRead) {
    const IoStatus error = stream_->error();
    // EBADF is what the system gives for reading a descriptor not open for it, so it is left to
    // the plainer status below.
    if (error > IoStatus::Ok && error != static_cast<IoStatus>(EBADF)) {
        lastError_ = error;
    } else if (nothingRead && permission_.mode() != FilePermission::Mode::Read) {
        lastError_ = IoStatus::NotOpenForReading;
    } else if (stream_->atEof()) {
        lastError_ = IoStatus::AtEndOfFile;
    }
}

// ---- Positions ----------------------------------------------------------------------------------

std::int64_t vlAbsFile::ftell() {
    beginOperation();
    const auto position = stream_->getPosition();
    if (!position) fail(IoStatus::Unknown);
    return position.value_or(-1);
}

bool vlAbsFile::fseek(const kaArray* offset, SeekOrigin origin) {
    beginOperation();
    const auto distance = numericScalarToInt64(offset);
    // A bad offset returns before anything is flushed or moved, so the end-of-file state survives
    // it.
    if (!distance) return fail(offsetProblem(offset));
    if (!stream_->carry().flushForSeek()) return fail(IoStatus::SeekBackFailed);
    return seekWithin(*distance, origin);
}

bool vlAbsFile::seekWithin(std::int64_t offset, SeekOrigin origin) {
    // `ftell` begins an operation of its own and records its own failure, so there is nothing to
    // add here.
    const std::int64_t current = ftell();
    if (current < 0) return false;
    // Even a seek that is then refused ends the end-of-file state.
    stream_->clearError();
    const auto size = stream_->size();
    if (!size) return fail(IoStatus::Unknown);

    const std::int64_t base = origin == SeekOrigin::Start     ? 0
                              : origin == SeekOrigin::Current ? current
                                                              : *size;
    // Comparing with `-base` avoids a sum that could overflow. At position 40 of 100, -40 from the
    // current position reaches the start and -41 is refused.
    if (offset < -base) return fail(IoStatus::OffsetBeforeStart);
    // The end itself is allowed: from 40 of 100, 60 passes and 61 does not. If the position
    // already lies behind the end, `*size - base` is negative, and the sign test still lets a step
    // back through.
    if (offset >= 0 && offset > *size - base) return fail(IoStatus::OffsetAfterEnd);
    return stream_->setPosition(base + offset) || fail(IoStatus::Unknown);
}

bool vlAbsFile::feof() {
    beginOperation();
    return stream_->atEof();
}

// ---- Lines --------------------------------------------------------------------------------------

fileStream::Line vlAbsFile::fgets(std::size_t maxChars) {
    if (!beginByteAccess()) return {kaCreateString(""), 0};

    fileStream::Line line = stream_->readLine(maxChars);
    // The usual line has its terminator and more data behind it: there is nothing to explain.
    if (line.terminatorLength != 0 && stream_->error() == IoStatus::Ok && !stream_->atEof()) {
        return line;
    }
    // A limit of 0 also counts as nothing read; it yields the empty text unless the file has ended
    // or failed.
    const bool nothingRead = line.terminatorLength == 0 && kaIsEmpty(line.text);
    probeReadFailure(nothingRead);
    // The last line is returned as text even when the last error already says `AtEndOfFile`,
    // because `readLine` peeks past a line.
    if (!nothingRead) return line;
    kaDestroyArray(line.text);

    // A file that is not open for reading gives the empty text. A device that fails must end a
    // loop over the lines, as the end of the file does.
    const bool noMore = stream_->atEof() || (lastError_ != IoStatus::NotOpenForReading &&
                                             stream_->error() != IoStatus::Ok);
    return {noMore ? kaCreateDoubleScalar(-1) : kaCreateString(""), 0};
}

// ---- Files on disk ------------------------------------------------------------------------------

vlFile::vlFile(std::string name, FilePermission permission, MachineFormat machineFormat)
    : vlAbsFile(std::move(name), std::move(permission), std::move(machineFormat)) {}

vlFile::~vlFile() {
    // `file_` is null if `open` never succeeded or `close` has already run; `release` must not run
    // then.
    if (file_) release();
}

bool vlFile::open(const std::string& encoding) {
    // A mistyped encoding must be refused before a file has been emptied for it.
    const bool reading = permission_.mode() == FilePermission::Mode::Read;
    Converter converter = reading ? nullptr : openConverter(encoding);

    ioOpenedFile opened = ioFopenPathName(name_, permission_.buildMode());
    if (!opened.file) {
        lastError_ = orElse(static_cast<IoStatus>(opened.error), IoStatus::CannotOpen);
        return false;
    }
    // When reading, the file comes first, so a missing file is reported through `lastError_`
    // before an unknown encoding can raise an error.
    if (reading) converter = openConverter(encoding);
    stream_ =
        std::make_unique<fileStream>(fileno(opened.file.get()), std::move(converter), permission_);
    if (!encoding.empty()) stream_->checkEncoding();

    // Set after `stream_`, so a non-null `file_` implies a stream, as the destructor assumes. The
    // move must also follow `fileno`, which needs the pointer still in `opened`.
    file_ = std::move(opened.file);
    fullName_ = std::move(opened.fullName);
    // A file to read takes the name under which it was found; one to write keeps the given name,
    // with the tilde expanded.
    name_ = reading ? fullName_ : kpTildeExpansion(name_);
    return true;
}

bool vlFile::close() {
    const bool complete = release();
    if (permission_.canWrite()) kpSetFullnameChanged(fullName_);
    return complete;
}

/// Writes out all that waits and gives up the descriptor, whatever fails on the way.
bool vlFile::release() {
    // The bits go into the stream before it is flushed. The results are kept apart so that a
    // failure here skips neither the flush nor `fclose`.
    const bool bitsWritten = stream_->carry().finish();
    const bool flushed = stream_->flush();
    // `fclose` stands first in the condition so that it runs even when a write failed. `file_`
    // gives up ownership beforehand, so nothing closes the file twice.
    return std::fclose(file_.release()) == 0 && bitsWritten && flushed;
}

}  // namespace Vantrel::FileIO
