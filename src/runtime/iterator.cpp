#include "runtime/iterator.h"

#include <cstdarg>
#include <functional>
#include <numeric>

#include "korvex/interpreter.h"

namespace {

/// Two characters or more of an option's name, in any case, select it.
bool selects(std::string_view given, std::string_view option) {
    return given.size() >= 2 && utEqualsIgnoringCase(given, option.substr(0, given.size()));
}

std::optional<bool> logicalOptionValue(const kaArray* value) {
    const bool isNumber = kaIsLogical(value) || (kaIsNumeric(value) && !kaIsComplex(value));
    if (!isNumber || !kaIsScalar(value)) return std::nullopt;
    const double number = kaGetScalar(value);
    if (number == 0 || number == 1) return number == 1;
    return std::nullopt;
}

}  // namespace

void IteratorClass::call(int nlhs, kaArray* plhs[]) {
    parseOptions();
    if (!kaIsFunctionHandle(arguments_[0])) {
        raiseError("InvalidInput", "First input must be a function handle.");
    }
    shape_ = checkSizes();
    prepareArguments();
    run(nlhs, {plhs, static_cast<std::size_t>(std::max(nlhs, 1))});
}

void IteratorClass::raiseError(const char* id, const char* format, ...) const {
    va_list arguments;
    va_start(arguments, format);
    const std::string message = utVSprintf(format, arguments);
    va_end(arguments);
    kaSimpleErrMsgIdAndTxt(utSprintf("KORVEX:%s:%s", word_, id), message);
}

// ---- Arguments ----------------------------------------------------------------------------------

void IteratorClass::parseOptions() {
    if (arguments_.size() < 2) kaErrMsg(HostMessage::NotEnoughInputs);
    // Pairs are taken off the end; the function and the first data input are never options.
    while (arguments_.size() >= 4 && parseOption(arguments_.size() - 2)) {
        arguments_ = arguments_.first(arguments_.size() - 2);
    }
}

bool IteratorClass::parseOption(std::size_t position) {
    const std::string name = kaArray2String(arguments_[position]).value_or("");
    const kaArray* value = arguments_[position + 1];
    if (selects(name, "UniformOutput")) {
        if (const auto uniform = logicalOptionValue(value)) {
            uniformOutput_ = *uniform;
            return true;
        }
        reportBadOptionValue(position + 2, "UniformOutput", "logical");
    } else if (selects(name, "ErrorHandler")) {
        if (kaIsFunctionHandle(value)) {
            errorHandler_ = value;
            return true;
        }
        reportBadOptionValue(position + 2, "ErrorHandler", "function handle");
    }
    return false;
}

void IteratorClass::reportBadOptionValue(std::size_t number, const char* option,
                                         const char* type) const {
    raiseError("NotAParameterPair", "Input #%zu expected to be a %s value for the parameter '%s'.",
               number, type, option);
}

std::vector<std::size_t> IteratorClass::checkSizes() const {
    constexpr const char* rule = "All of the input arguments must be of the same size and shape.";
    const Dimensions shape = kaGetDimensions(dataInputs()[0]);
    std::size_t number = 1;
    for (const kaArray* input : dataInputs()) {
        checkInput(input, ++number);
        const Dimensions dims = kaGetDimensions(input);
        if (dims.size() != shape.size()) {
            raiseError("InvalidInput",
                       "%s\nPrevious inputs had %zu dimensions. Input #%zu has %zu.", rule,
                       shape.size(), number, dims.size());
        }
        for (std::size_t i = 0; i < shape.size(); ++i) {
            if (dims[i] == shape[i]) continue;
            raiseError(
                "InvalidInput",
                "%s\nPrevious inputs had size %zu in dimension %zu. Input #%zu has size %zu.", rule,
                shape[i], i + 1, number, dims[i]);
        }
    }
    return {shape.begin(), shape.end()};
}

// ---- The loop -----------------------------------------------------------------------------------

void IteratorClass::run(int nlhs, std::span<kaArray*> outputs) {
    const std::size_t count =
        std::reduce(shape_.begin(), shape_.end(), std::size_t{1}, std::multiplies());
    HostVector<const kaArray*> arguments(dataInputs().size());
    HostVector<kaArray*> results(outputs.size());
    const inRepeatedCall function(arguments_[0]);
    bool first = true;
    // Once the output is made, a simple result can go there as the call returns it.
    const auto elements =
        uniformOutput_ && !errorHandler_ && outputs.size() == 1 ? passedElements() : std::nullopt;

    for (std::size_t index = 0; index < count; ++index) {
        bool called = false;
        if (elements && !first) {
            const auto stop = function.callEach(*elements, index, nlhs, outputs[0], results[0]);
            if (stop.index == count) break;
            index = stop.index;
            called = stop.called;
        }
        if (!called) {
            utLongjmpIfInterruptPending();
            elementArguments(index, arguments);
            if (errorHandler_) {
                invokeTrapping(function, index, arguments, nlhs, results.data());
            } else {
                // An error that nothing here catches is cleaned up after by whoever does.
                function(nlhs, results.data(), arguments);
            }
        }

        if (!results[0]) {
            if (!uniformOutput_ || first) continue;
            raiseError("NoOutput",
                       "Output was expected but not returned while using Uniform output, at index "
                       "%zu.  Set 'UniformOutput' to false.",
                       index + 1);
        }
        if (std::exchange(first, false)) {
            if (uniformOutput_ && index > 0) {
                raiseError("UnexpectedOutput",
                           "Unexpected output was returned while using Uniform output, at index "
                           "%zu.  Set 'UniformOutput' to false.",
                           index + 1);
            }
            for (std::size_t k = 0; k < outputs.size(); ++k) outputs[k] = createOutput(results[k]);
        }
        for (std::size_t k = 0; k < outputs.size(); ++k) {
            if (uniformOutput_ && kaTrySetElement(outputs[k], index, results[k])) {
                kaDestroyArray(results[k]);
            } else {
                storeOutput(index, k, ArrayPtr(results[k]), outputs[k]);
            }
        }
    }

    if (first && nlhs > 0) {
        for (kaArray*& output : outputs) output = createOutput(kaEmptyDouble());
    }
}

void IteratorClass::invokeTrapping(const inRepeatedCall& function, std::size_t index,
                                   Arguments arguments, int nlhs, kaArray* results[]) const {
    using Vantrel::KException::KExceptionEnvelope;
    Vantrel::System::trapError<KExceptionEnvelope>(
        [&] {
            const ErrorModeScope trapping(ErrorMode::Trapped);
            function(nlhs, results, arguments);
        },
        [&](const KExceptionEnvelope&) { callErrorHandler(index, arguments, nlhs, results); });
}

void IteratorClass::callErrorHandler(std::size_t index, Arguments arguments, int nlhs,
                                     kaArray* results[]) const {
    const LastError& error = kaGetLastErrIdAndMsgAndStack();
    const ArrayPtr report(createStruct({
        {"identifier", kaCreateString(error.identifier)},
        {"message", kaCreateString(error.message)},
        {"index", kaCreateDoubleScalar(static_cast<double>(index + 1))},
    }));
    std::vector<const kaArray*> inputs{report};
    inputs.insert(inputs.end(), arguments.begin(), arguments.end());
    kaInvokeFunctionHandle(errorHandler_, nlhs, results, static_cast<int>(inputs.size()),
                           inputs.data());
}

// ---- Outputs ------------------------------------------------------------------------------------

kaArray* IteratorClass::createOutput(const kaArray* model) const {
    if (!uniformOutput_) return createCellOutput();
    checkUniformKind(model);
    return kaCreateArrayLike(model, shape_);
}

void IteratorClass::checkUniformKind(const kaArray* value) const {
    if (kaIsSparse(value)) {
        raiseError("SparseNotSupported", "Sparse Arrays are not supported.  See SPARSFUN.");
    }
    if (!kaIsPlain(value) && !kaIsContainer(value)) {
        raiseError("UnimplementedArrayType", "%s type is not currently implemented.",
                   kaGetClassName(value).c_str());
    }
}

kaArray* IteratorClass::createCellOutput() const {
    return kaCreateCellArray(shape_);
}

void IteratorClass::storeInCellOutput(kaArray* output, std::size_t index, kaArray* value) const {
    kaSetCell(output, index, value);
}

void IteratorClass::storeOutput(std::size_t index, std::size_t number, ArrayPtr value,
                                kaArray* output) const {
    if (!uniformOutput_) return storeInCellOutput(output, index, value.release());

    const ClassId id = kaGetClassID(value);
    if (id != kaGetClassID(output)) {
        raiseError("MismatchInOutputTypes",
                   "Mismatch in type of outputs, at index %zu, output %zu (%s versus %s).\n"
                   "Set 'UniformOutput' to false.",
                   index + 1, number + 1, kaGetClassName(output).c_str(),
                   kaGetClassName(value).c_str());
    }
    if (!kaIsScalar(value)) {
        raiseError("NotAScalarOutput",
                   "Non-scalar in Uniform output, at index %zu, output %zu.\n"
                   "Set 'UniformOutput' to false.",
                   index + 1, number + 1);
    }
    if (kaIsSparse(value)) checkUniformKind(value);
    if (id == ClassId::Struct) checkSameFields(index, number, value, output);
    kaCopyElements(output, index, value, 0);
}

void IteratorClass::checkSameFields(std::size_t index, std::size_t number, const kaArray* value,
                                    const kaArray* output) const {
    const auto& names = kaGetFieldNames(value);
    const auto& previous = kaGetFieldNames(output);
    if (names.size() != previous.size()) {
        raiseError("structFieldNumberMismatch",
                   "At index %zu, output %zu, the number of struct fields does not match previous "
                   "number of fields. Set 'UniformOutput' to false.",
                   index + 1, number + 1);
    }
    const auto [name, previousName] = std::ranges::mismatch(names, previous);
    if (name != names.end()) {
        raiseError(
            "structFieldNameMismatch",
            "At index %zu, output %zu, the name of struct field '%s' does not match previous "
            "name '%s'. Set 'UniformOutput' to false.",
            index + 1, number + 1, name->c_str(), previousName->c_str());
    }
}
