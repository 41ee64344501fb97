// The stream that sscanf reads from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fileio/stream/tcodn_stream.h"

namespace Vantrel::FileIO {

/// Holds a text, up to its first NUL, as UTF-8. Numbers are what `strtol`, `strtoul` and
/// `ut_strtod` accept. When there is none, the error is `MatchingFailure`, or `Ok` at the end.
///
/// The text is converted a block at a time into a buffer that is reused, and the window always
/// ends after a byte no number takes (white space or a control character) or at the end of the
/// text: so a number is never cut by the end of the window.
class inputStringStream final : public TcodnStream {
public:
    explicit inputStringStream(std::u16string_view text);

    std::optional<double> scanFloat(const ScanItem& item) override;
    std::size_t scanFloats(const ScanItem& item, OutputBuffer& out, std::size_t most) override;
    std::optional<std::int64_t> scanSigned(const ScanItem& item, int base) override;
    std::optional<std::uint64_t> scanUnsigned(const ScanItem& item, int base) override;

    /// In UTF-16 units.
    std::size_t charactersConsumed() const;

protected:
    void underflow(std::size_t atLeast) override;

private:
    std::string_view nextField(const ScanItem& item);
    template <class T>
    std::optional<T> accept(T value, std::size_t length);
    template <class T>
    std::optional<T> scanInteger(const ScanItem& item, int base,
                                 T (*convert)(const char*, char**, int));

    void convertBlock();

    /// What is still to be converted.
    std::u16string_view unconverted_;
    /// Bytes read that may yet be given back, the window, then the start of a word that the
    /// text not yet converted may go on with: `held_` bytes in all, and room for one more.
    HostVector<char> bytes_;
    std::size_t held_ = 0;
    /// The UTF-16 units that the bytes dropped from the front of the buffer stand for.
    std::size_t droppedUnits_ = 0;
    /// No unit converted so far was beyond ASCII, so that bytes and units are one to one.
    bool allAscii_ = true;
};

}  // namespace Vantrel::FileIO
