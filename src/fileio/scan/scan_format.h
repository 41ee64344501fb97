// Splits a scan format into its pieces.
#pragma once

#include <string_view>

#include "fileio/scan/scan_piece.h"

namespace Vantrel::FileIO {

struct scanFormat {
    /// Never empty. Where the format goes wrong, an error piece stands for all the rest.
    HostVector<ScanPiece> pieces;
    /// Whether no piece reads a number.
    bool allText = true;
};

/// The format has had its escapes replaced, and must outlive the result.
scanFormat parseScanFormat(std::u16string_view format);

}  // namespace Vantrel::FileIO
