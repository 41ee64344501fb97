// The pieces of a parsed printf format: literal text and conversions.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "fileio/print/argument_source.h"
#include "fileio/print/number_text.h"
#include "fileio/print/print_output.h"

namespace Vantrel::FileIO {

enum class FieldKind { None, Fixed, NextArgument, NumberedArgument };

/// A width or a precision.
struct FieldValue {
    FieldKind kind = FieldKind::None;
    std::size_t value = 0;  ///< The fixed value, or the number of the argument.
};

/// Bit patterns are those of a single for 't', and of a double for 'b'.
enum class ModifierCode : char {
    None = 0,
    Short = 'h',
    Long = 'l',
    SingleBits = 't',
    DoubleBits = 'b'
};

/// What the builtin asks of every conversion of its format.
struct PrintOptions {
    std::string_view idPrefix;  ///< Of its warnings, such as "KORVEX:sprintf:".
    bool iSuffixMode = false;   ///< The values are imaginary parts: signed, and without widths.
};

/// One conversion, as the format gives it.
struct foutPieceSpec {
    std::size_t position = 0;  ///< The n of "n$".
    FormatFlags flags;
    FieldValue width;
    FieldValue precision;
    ModifierCode modifier = ModifierCode::None;
    char letter = 0;
    PrintOptions options;
};

class foutFormatPiece : public MemoryOperationOverloads {
public:
    virtual ~foutFormatPiece() = default;

    virtual bool consumesArgument() const = 0;
    /// Throws `PrintFailure` when a value is missing or unfit, or the output fails.
    virtual void printPiece(PrintOutput& output, printfArgumentSource& source) const = 0;
};

/// The text must outlive the piece.
std::unique_ptr<foutFormatPiece> createLiteralPiece(std::u16string_view text);
/// Null when the conversion does not take that modifier or a precision.
std::unique_ptr<foutFormatPiece> createFormatPiece(const foutPieceSpec& spec);

}  // namespace Vantrel::FileIO
