#include "fileio/print/cell_printer.h"

namespace Vantrel::FileIO {

CellPrinter::CellPrinter(const PrintFormatParser& format, const kaArray* matrix, bool iSuffix)
    : format_(format), source_(matrix), rows_(kaGetM(matrix)), iSuffix_(iSuffix) {
    if (const std::size_t perPass = format.conversionCount(); perPass > 0 && !format.hasS()) {
        cellsPerRow_ = (kaGetN(matrix) + perPass - 1) / perPass;
        shortageAllowed_ = cellsPerRow_ != 1;
    }
    // This is reported even when there is no cell to print.
    if (format.pieces().empty()) status_ = format.status();
}

kaArray* CellPrinter::printCells() {
    kaArray* cells = kaCreateCellMatrix(rows_, cellsPerRow_);
    if (kaIsEmpty(cells)) return cells;

    for (std::size_t row = 0; row < rows_; ++row) {
        source_.startRow(row);
        IoStatus rowStatus = IoStatus::Ok;
        for (std::size_t column = 0; column < cellsPerRow_; ++column) {
            output_.clear();
            if (rowStatus == IoStatus::Ok) rowStatus = printCell();
            kaSetCell(cells, row + column * rows_, kaCreateString_UTF16(output_.text()));
        }
        status_ = orElse(rowStatus, status_);
    }
    return cells;
}

IoStatus CellPrinter::printCell() {
    try {
        printPieces();
        while (format_.status() == IoStatus::Ok && format_.hasS() && source_.hasMore()) {
            shortageAllowed_ = true;
            printPieces();
        }
        return format_.status();
    } catch (const PrintFailure& failure) {
        const bool allowed = shortageAllowed_ && failure.status == IoStatus::NotEnoughArguments;
        return allowed ? IoStatus::Ok : failure.status;
    }
}

void CellPrinter::printPieces() {
    utLongjmpIfInterruptPending();
    PrintOutput output(output_);
    for (const auto& piece : format_.pieces()) {
        piece->printPiece(output, source_);
        if (iSuffix_ && piece->consumesArgument()) output.writeAscii("i");
    }
}

}  // namespace Vantrel::FileIO
