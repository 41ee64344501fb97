// Splits a printf format into its pieces.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "korvex/regex.h"

#include "fileio/print/format_piece.h"

namespace Vantrel::FileIO {

/// How the conversions of a format find their arguments; `None` when it has no conversion.
enum class NumberingMode { None, Sequential, Numbered };

/// Never raises an error for a bad format: it stops there, and keeps the pieces before.
class PrintFormatParser {
public:
    /// The format has had its escapes replaced, and must outlive the parser.
    PrintFormatParser(std::u16string_view format, PrintOptions options);

    std::span<const std::unique_ptr<foutFormatPiece>> pieces() const { return pieces_; }
    /// What to report once the pieces have been printed.
    IoStatus status() const { return valid_ ? IoStatus::Ok : IoStatus::InvalidFormat; }

    NumberingMode numberingMode() const { return numberingMode_; }
    /// The values that one pass consumes, those of "*" included.
    std::size_t conversionCount() const { return conversionCount_; }
    bool hasS() const { return hasS_; }
    /// Whether the last conversion has the flag '-', and at most white space follows it.
    bool endsLeftAligned() const;

private:
    void parseDirective(std::u16string_view format, const RE_Results& match);
    std::size_t parsePosition(std::u16string_view text);
    FormatFlags parseFlags(std::u16string_view text);
    FieldValue parseField(std::u16string_view text);
    void setNumberingMode(NumberingMode mode);

    PrintOptions options_;
    HostVector<std::unique_ptr<foutFormatPiece>> pieces_;
    std::u16string_view trailingText_;
    NumberingMode numberingMode_ = NumberingMode::None;
    std::size_t conversionCount_ = 0;
    bool hasS_ = false;
    bool lastLeftAligned_ = false;
    bool valid_;
};

}  // namespace Vantrel::FileIO
