// arrayfun, cellfun and structfun.
#include "runtime/cell_queries.h"
#include "runtime/iterator.h"

namespace {

class arrayFun final : public IteratorClass {
public:
    explicit arrayFun(Arguments arguments) : IteratorClass("arrayfun", arguments) {}

private:
    void checkInput(const kaArray* input, std::size_t) const override {
        if (!kaIsPlain(input) && !kaIsContainer(input)) {
            raiseError("UnsupportedType", "Unsupported ARRAYFUN input type: %s",
                       kaGetClassName(input).c_str());
        }
        if (kaIsSparse(input)) {
            raiseError("SparseInputNotSupported", "Sparse inputs are not supported by ARRAYFUN.");
        }
    }

    /// Text is data to arrayfun too, so a pair with a bad value is simply two more inputs.
    void reportBadOptionValue(std::size_t, const char*, const char*) const override {}

    void prepareArguments() override {
        for (const kaArray* input : dataInputs()) {
            holders_.emplace_back(kaCreateArrayLike(input, {1, 1}));
        }
    }

    /// A result that still shares a holder's data keeps it: writing to the holder unshares it.
    void elementArguments(std::size_t index, Arguments arguments) override {
        for (std::size_t i = 0; i < holders_.size(); ++i) {
            kaCopyElements(holders_[i].get(), 0, dataInputs()[i], index);
            arguments[i] = holders_[i];
        }
    }

    std::vector<ArrayPtr> holders_;
};

class cellFun final : public IteratorClass {
public:
    explicit cellFun(Arguments arguments) : IteratorClass("cellfun", arguments) {}

private:
    void checkInput(const kaArray* input, std::size_t number) const override {
        if (!kaIsCell(input)) {
            raiseError("NotACell", "Input #%zu expected to be a cell array, was %s instead.",
                       number, kaGetClassName(input).c_str());
        }
    }

    void prepareArguments() override {
        for (const kaArray* input : dataInputs()) cells_.push_back(kaGetCells(input));
    }

    void elementArguments(std::size_t index, Arguments arguments) override {
        // Elements lie anywhere on the heap, and a call is too long for the processor to look past.
        constexpr std::size_t lookAhead = 8;
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            arguments[i] = kaOrEmpty(cells_[i][index]);
            __builtin_prefetch(cells_[i][std::min(index + lookAhead, cells_[i].size() - 1)]);
        }
    }

    std::optional<std::span<const kaArray* const>> passedElements() const override {
        if (cells_.size() != 1) return std::nullopt;
        return cells_[0];
    }

    std::vector<std::span<const kaArray* const>> cells_;
};

class structFun final : public IteratorClass {
public:
    explicit structFun(Arguments arguments) : IteratorClass("structfun", arguments) {}

private:
    const kaArray* record() const { return dataInputs()[0]; }

    void checkInput(const kaArray* input, std::size_t) const override {
        if (!kaIsStruct(input) || !kaIsScalar(input)) {
            raiseError(kaIsStruct(input) ? "NonScalar" : "NonStruct",
                       "Inputs to STRUCTFUN must be scalar structures.");
        }
    }

    std::vector<std::size_t> checkSizes() const override {
        checkInput(record(), 2);
        if (dataInputs().size() > 1) {
            raiseError("UnknownArguments",
                       "STRUCTFUN only iterates over the fields of one structure.");
        }
        return {kaGetNumberOfFields(record()), 1};
    }

    void elementArguments(std::size_t index, Arguments arguments) override {
        arguments[0] = kaOrEmpty(kaGetFieldByNumber(record(), 0, index));
    }

    kaArray* createCellOutput() const override { return kaCreateArrayLike(record(), {1, 1}); }

    void storeInCellOutput(kaArray* output, std::size_t index, kaArray* value) const override {
        kaSetFieldByNumber(output, 0, index, value);
    }
};

}  // namespace

void bnArrayfunFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    arrayFun(argumentsOf(nrhs, prhs)).call(nlhs, plhs);
}

void bnCellfunFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    if (nrhs > 0 && kaIsChar(prhs[0])) {
        plhs[0] = cellfunNamedFastPath(argumentsOf(nrhs, prhs));
    } else {
        cellFun(argumentsOf(nrhs, prhs)).call(nlhs, plhs);
    }
}

void bnStructfunFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    structFun(argumentsOf(nrhs, prhs)).call(nlhs, plhs);
}
