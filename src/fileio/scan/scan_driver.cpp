#include "fileio/scan/scan_driver.h"

#include <algorithm>

namespace Vantrel::FileIO {

scanDriver::scanDriver(TcodnStream& source, std::u16string_view format, const SizeAttribute& size)
    : source_(source),
      size_(size),
      format_(parseScanFormat(format)),
      buffer_(format_.allText ? ClassId::Char : ClassId::Double) {}

inline bool scanDriver::readOne(finFormatPiece& piece) {
    if (!piece.read(source_, buffer_)) {
        status_ = source_.error();
        return false;
    }
    if (piece.storesValue()) ++count_;
    ++piecesRead_;
    return true;
}

bool scanDriver::run() {
    const auto& pieces = format_.pieces;
    const std::size_t limit = size_.rows() * size_.columns();
    if (pieces.size() == 1 && pieces[0]->storesValue()) return runOnePiece(*pieces[0], limit);
    // The directives read while nothing has been stored: they end a format that never stores.
    std::size_t emptyReads = 0;

    while (size_.readsAll() || count_ < limit) {
        if (nextIndex_ == pieces.size()) {
            nextIndex_ = 0;
            wrapped_ = true;
            utLongjmpIfInterruptPending();
        }
        if (wrapped_ && count_ == 0 && (emptyReads == 0 || emptyReads == limit)) return true;
        finFormatPiece& piece = *pieces[nextIndex_++];
        if (!readOne(piece)) return wrapped_;
        if (count_ == 0 && !piece.isLiteral()) ++emptyReads;
    }
    // The text that follows the last value is consumed too. Two literals are never neighbours.
    if (nextIndex_ < pieces.size() && pieces[nextIndex_]->isLiteral()) readOne(*pieces[nextIndex_]);
    return true;
}

/// What the loop above does with a format of one directive that stores, such as "%f", in runs of
/// reads: the first that succeeds stores, so that none of its checks can end the scan.
bool scanDriver::runOnePiece(finFormatPiece& piece, std::size_t limit) {
    constexpr std::size_t readsBetweenInterruptPolls = 4096;
    while (size_.readsAll() || count_ < limit) {
        const std::size_t most = size_.readsAll()
                                     ? readsBetweenInterruptPolls
                                     : std::min(limit - count_, readsBetweenInterruptPolls);
        const std::size_t done = piece.readRun(source_, buffer_, most);
        const bool failed = done < most;
        // Every read after the first begins another pass over the format.
        wrapped_ = piecesRead_ + done + failed > 1;
        nextIndex_ = 1;
        count_ += done;
        piecesRead_ += done;
        if (failed) {
            status_ = source_.error();
            return wrapped_;
        }
        utLongjmpIfInterruptPending();
    }
    return true;
}

bool scanDriver::onlyTextRead() const {
    if (format_.allText || wrapped_) return false;
    return std::ranges::all_of(
        std::span(format_.pieces).first(piecesRead_),
        [](const ScanPiece& piece) { return piece->outputClass() == ClassId::Char; });
}

ArrayPtr scanDriver::takeValues(bool asText) {
    ArrayPtr values(buffer_.makeShapedArray(size_));
    if (asText) values.reset(kaMustBe(values, ClassId::Char));

    const bool isRow = size_.isPair() ? size_.rows() == 1 : kaIsChar(values);
    if (isRow && !kaIsEmpty(values)) {
        kaSetDimensions(values.get(), {1, kaGetNumberOfElements(values)});
    }
    return values;
}

}  // namespace Vantrel::FileIO
