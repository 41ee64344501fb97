// The pieces of a parsed scan format: directives and the literal text between them.
#pragma once

#include <memory>
#include <string_view>

#include "fileio/stream/output_buffer.h"
#include "fileio/stream/tcodn_stream.h"
#include "frame/handler.h"

namespace Vantrel::FileIO {

class finFormatPiece : public MemoryOperationOverloads {
public:
    virtual ~finFormatPiece() = default;

    virtual bool isLiteral() const { return false; }
    /// Double for a number, and otherwise char.
    virtual ClassId outputClass() const { return ClassId::Char; }
    /// Whether a read that succeeds stores a value. A whole word counts as one.
    virtual bool storesValue() const { return false; }

    /// Appends what it reads to `out`, which is double or of the piece's output class. After a
    /// failure the stream's error tells why; it is `Ok` when the input has merely ended.
    virtual bool read(TcodnStream& source, OutputBuffer& out) = 0;

    /// Reads as `read` would, up to `most` times in a row, and returns how many reads succeeded.
    /// It stops at the first that fails, as that read left the stream.
    virtual std::size_t readRun(TcodnStream& source, OutputBuffer& out, std::size_t most) {
        std::size_t done = 0;
        while (done < most && read(source, out)) ++done;
        return done;
    }
};

using ScanPiece = std::unique_ptr<finFormatPiece>;

/// What stands in a directive before its size modifier or its set.
struct finPieceSpec {
    ScanItem item;
    bool suppress = false;  ///< '*': read, but store nothing.
};

enum class SUB_FORMAT { None, Short, Long };

/// Null when `letter` is no conversion, or takes no such modifier.
ScanPiece makeScanPiece(char16_t letter, SUB_FORMAT modifier, const finPieceSpec& spec);
/// `set` is the text between the brackets.
ScanPiece makeSetPiece(std::u16string_view set, const finPieceSpec& spec);
/// In the text, which must outlive the piece, every '%' is doubled.
ScanPiece makeLiteralPiece(std::u16string_view text);
/// Fails as "invalid format" when the scan comes to it.
ScanPiece makeErrorPiece();

}  // namespace Vantrel::FileIO
