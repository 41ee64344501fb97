// fread and fwrite.

#include "fileio/binary/precision.h"
#include "fileio/stream/file_table.h"
#include "frame/handler.h"

using namespace Vantrel::FileIO;

namespace {

/// The precision, skip and machine format that both builtins end with, each of them optional.
struct Layout {
    /// Of two arguments, the second is the machine format if it is text, and otherwise the skip.
    Layout(Arguments arguments, PrecisionString::Use use, const vlAbsFile& file)
        : machineFormat(file.machineFormat()), precision(use, machineFormat.format()) {
        // A lone argument is the precision even though it is text. With two, ('int8', 4) is
        // precision and skip, while ('int8', 'ieee-be') is precision and machine format. With
        // three, the last is the machine format whatever its class.
        if (arguments.size() == 3 || (arguments.size() == 2 && kaIsChar(arguments.back()))) {
            machineFormat.setFromArray(arguments.back());
            // The precision was built with the file's own format and must be rebuilt for the new
            // one. This has to come before setFromArray below, whose result it would overwrite.
            precision = PrecisionString(use, machineFormat.format());
            arguments = arguments.first(arguments.size() - 1);
        }
        if (arguments.size() > 0) precision.setFromArray(arguments[0]);
        if (arguments.size() > 1) skip.setFromArray(arguments[1]);
    }

    // Must stay declared before `precision`, whose initializer reads it.
    MachineFormat machineFormat;
    PrecisionString precision;
    SkipAttribute skip;
};

void checkWritableValue(const kaArray* data) {
    if (!kaIsPlain(data)) {
        kaErrMsgIdAndTxt("KORVEX:fwrite:UnsupportedClass",
                         "Cannot write value: unsupported class %s", kaGetClassName(data).c_str());
    }
    if (kaIsSparse(data)) {
        kaSimpleErrMsgIdAndTxt("KORVEX:fwrite:UnsupportedAttribute",
                               "Cannot write value: sparse arrays are unsupported.");
    }
}

}  // namespace

void bnFreadFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 2, .minIn = 1, .maxIn = 5});
    vlAbsFile& file = fileFromArgument(prhs[0]);

    // With five arguments the second must be the size. With fewer, text in that place is already
    // the precision: fread(f, 'int8') has no size, fread(f, 10, 'int8') has one. Either way at
    // most three arguments remain for Layout.
    const bool hasSize = nrhs == 5 || (nrhs > 1 && !kaIsChar(prhs[1]));
    SizeAttribute size;
    if (hasSize) size.setFromArray(prhs[1]);
    const Layout layout(argumentsOf(nrhs, prhs).subspan(hasSize ? 2 : 1),
                        PrecisionString::Use::Reading, file);
    // Everything is parsed first and checked next, so nothing is read from the file when an
    // argument is invalid.
    size.checkValid();
    layout.precision.check();
    layout.skip.checkValid();
    layout.machineFormat.check();

    auto [values, count] = file.fread(size, layout.precision, layout.skip.value());
    plhs[0] = values.release();
    // The second slot is filled only if the caller asked for it.
    if (nlhs > 1) plhs[1] = kaCreateDoubleScalar(static_cast<double>(count));
}

void bnFwriteFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 2, .maxIn = 5});
    vlAbsFile& file = fileFromArgument(prhs[0]);
    checkWritableValue(prhs[1]);

    const Layout layout(argumentsOf(nrhs, prhs).subspan(2), PrecisionString::Use::Writing, file);
    layout.precision.check();
    layout.machineFormat.check();
    layout.skip.checkValid();

    const std::size_t count = file.fwrite(prhs[1], layout.precision, layout.skip.value());
    // The count is left out only when writing to the screen with no output requested. In all other
    // cases the first slot is set, even if nlhs is 0.
    if (nlhs > 0 || !file.isScreen()) plhs[0] = kaCreateDoubleScalar(static_cast<double>(count));
}
