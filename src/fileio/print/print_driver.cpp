#include "fileio/print/print_driver.h"

namespace Vantrel::FileIO {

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
    do {
        utLongjmpIfInterruptPending();
        for (const auto& piece : parser_.pieces()) piece->printPiece(output, source);
        if (parser_.status() != IoStatus::Ok) break;
        if (parser_.numberingMode() == NumberingMode::None && source.hasMore()) {
            source.skipEmptyArgument();
        }
    } while (source.hasMore());
    return parser_.status();
}

}  // namespace Vantrel::FileIO
