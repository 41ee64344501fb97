#include "fileio/print/print_driver.h"

#include <algorithm>
#include <utility>

namespace Vantrel::FileIO {
namespace {

constexpr std::size_t maximumChunk = OutputBuffer::maximumChunk;

}  // namespace

/// A long text gets its room at once, as one block that grows no more, or seldom: each pass that
/// is left is taken to be as long as the first.
void printDriver::expectPasses(PrintOutput& output, std::size_t firstPass,
                               const printfArgumentSource& source) const {
    const std::size_t perPass = parser_.conversionCount();
    if (perPass == 0 || firstPass == 0) return;
    const std::size_t passes = (source.valuesLeft() + perPass - 1) / perPass;
    output.expect(std::min(passes, maximumChunk) * std::min(firstPass, maximumChunk));
}

IoStatus printDriver::run(PrintOutput output, Arguments values) const {
    try {
        return parser_.numberingMode() == NumberingMode::Numbered
                   ? printAll(output, printfNumberedArgumentSource(values))
                   : printAll(output, printfSequentialArgumentSource(values));
    } catch (const PrintFailure& failure) {
        return failure.status;
    }
}

IoStatus printDriver::printAll(PrintOutput& output, printfArgumentSource&& source) const {
    bool firstPass = true;
    do {
        utLongjmpIfInterruptPending();
        const std::size_t before = output.textSize();
        for (const auto& piece : parser_.pieces()) piece->printPiece(output, source);
        if (std::exchange(firstPass, false)) {
            expectPasses(output, output.textSize() - before, source);
        }
        if (parser_.status() != IoStatus::Ok) break;
        if (parser_.numberingMode() == NumberingMode::None && source.hasMore()) {
            source.skipEmptyArgument();
        }
    } while (source.hasMore());
    return parser_.status();
}

}  // namespace Vantrel::FileIO
