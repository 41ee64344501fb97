// Runs a scan format over a stream.
#pragma once

#include <cstddef>
#include <string_view>

#include "fileio/scan/scan_format.h"
#include "fileio/stream/numeric_attributes.h"

namespace Vantrel::FileIO {

/// The state of one scan.
class scanDriver {
public:
    /// The format has had its escapes replaced. All three must outlive the driver.
    scanDriver(TcodnStream& source, std::u16string_view format, const SizeAttribute& size);

    /// Reads the format again and again, until the size is reached or a piece fails. False when
    /// that cut the very first pass short.
    bool run();

    /// The values stored.
    std::size_t count() const { return count_; }
    /// Why a piece failed; `Ok` when none did, or the input just ended.
    IoStatus status() const { return status_; }
    /// Whether a format with numbers in it got no further than the text before the first.
    bool onlyTextRead() const;

    /// The values in the shape of the size: char when `asText` or the format reads only text.
    ArrayPtr takeValues(bool asText = false);

private:
    bool readOne(finFormatPiece& piece);
    bool runOnePiece(finFormatPiece& piece, std::size_t limit);

    TcodnStream& source_;
    const SizeAttribute& size_;
    scanFormat format_;
    OutputBuffer buffer_;
    std::size_t nextIndex_ = 0;
    std::size_t piecesRead_ = 0;
    std::size_t count_ = 0;
    /// A second pass over the format has begun.
    bool wrapped_ = false;
    IoStatus status_ = IoStatus::Ok;
};

}  // namespace Vantrel::FileIO
