// The stream that sscanf reads from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "fileio/stream/tcodn_stream.h"

namespace Vantrel::FileIO {

/// Holds a text, up to its first NUL, as UTF-8. Numbers are what `strtol`, `strtoul` and
/// `ut_strtod` accept. When there is none, the error is `MatchingFailure`, or `Ok` at the end.
class inputStringStream final : public TcodnStream {
public:
    explicit inputStringStream(std::u16string_view text);

    std::optional<double> scanFloat(const ScanItem& item) override;
    std::size_t scanFloats(const ScanItem& item, OutputBuffer& out, std::size_t most) override;
    std::optional<std::int64_t> scanSigned(const ScanItem& item, int base) override;
    std::optional<std::uint64_t> scanUnsigned(const ScanItem& item, int base) override;

    /// In UTF-16 units.
    std::size_t charactersConsumed() const;

private:
    std::string_view nextField(const ScanItem& item);
    template <class T>
    std::optional<T> accept(T value, std::size_t length);
    template <class T>
    std::optional<T> scanInteger(const ScanItem& item, int base,
                                 T (*convert)(const char*, char**, int));

    struct Free {
        void operator()(char* block) const { utFree(block); }
    };
    std::unique_ptr<char, Free> bytes_;
};

}  // namespace Vantrel::FileIO
