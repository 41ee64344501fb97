// Prints the rows of a matrix into a cell array of texts.
#pragma once

#include <cstddef>

#include "fileio/print/format_parser.h"
#include "fileio/print/output_string_stream.h"

namespace Vantrel::FileIO {

/// Each pass of the format over a row makes one cell. With a %s, which takes any number of
/// elements, the whole row makes one.
class CellPrinter {
public:
    /// The format is not numbered. With `iSuffix`, an "i" follows every value.
    CellPrinter(const PrintFormatParser& format, const kaArray* matrix, bool iSuffix);

    kaArray* printCells();
    /// What ended the last row that failed. The rest of that row's cells are empty.
    IoStatus status() const { return status_; }

private:
    IoStatus printCell();
    void printPieces();

    const PrintFormatParser& format_;
    printfMatrixArgumentSource source_;
    outputStringStream output_;
    std::size_t rows_;
    std::size_t cellsPerRow_ = 1;
    bool iSuffix_;
    /// Values may run out in any pass but the first.
    bool shortageAllowed_ = false;
    IoStatus status_ = IoStatus::Ok;
};

}  // namespace Vantrel::FileIO
