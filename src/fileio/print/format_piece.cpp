#include "fileio/print/format_piece.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "fileio/print/field_writer.h"

namespace Vantrel::FileIO {
namespace {

// ---- Widths and precisions ----------------------------------------------------------------------

/// The statuses for the ways in which an argument can be unfit as a width or a precision.
struct FieldValidator {
    IoStatus nan, inf, minusInf, outOfRange, empty;

    std::int32_t validate(double value) const {
        if (std::isnan(value)) throw PrintFailure{nan};
        if (std::isinf(value)) throw PrintFailure{value > 0 ? inf : minusInf};
        if (std::abs(value) > std::numeric_limits<std::int32_t>::max()) {
            throw PrintFailure{outOfRange};
        }
        return static_cast<std::int32_t>(value);
    }
};

constexpr FieldValidator widthValidator{IoStatus::WidthNaN, IoStatus::WidthInf,
                                        IoStatus::WidthMinusInf, IoStatus::WidthOutOfRange,
                                        IoStatus::WidthEmpty};
constexpr FieldValidator precisionValidator{
    IoStatus::PrecisionNaN, IoStatus::PrecisionInf, IoStatus::PrecisionMinusInf,
    IoStatus::PrecisionOutOfRange, IoStatus::PrecisionEmpty};

/// 0 when the conversion has none.
std::int64_t resolve(const FieldValue& field, const FieldValidator& validator,
                     printfArgumentSource& source) {
    if (field.kind == FieldKind::None || field.kind == FieldKind::Fixed) {
        return static_cast<std::int64_t>(field.value);
    }
    source.selectArgument(field.value);
    if (source.passOverEmpty()) throw PrintFailure{validator.empty};
    return validator.validate(source.nextDouble());
}

/// The width and precision of one use of a conversion. Arguments may make either negative.
struct Field {
    PrintOutput& output;
    std::size_t width;
    bool left;
    Precision precision;  ///< None when it was negative.
    std::size_t precisionMagnitude;

    FieldWriter writer() const { return FieldWriter(output, width, left); }
};

// ---- Pieces -------------------------------------------------------------------------------------

class foutFormatPieceForLiterals final : public foutFormatPiece {
public:
    explicit foutFormatPieceForLiterals(std::u16string_view text) : text_(text) {}

    bool consumesArgument() const override { return false; }
    void printPiece(PrintOutput& output, printfArgumentSource&) const override {
        output.writeChars(text_);
    }

private:
    std::u16string_view text_;
};

/// What all conversions share: their field, and the ways to show a value that is not their kind.
class ConversionPiece : public foutFormatPiece {
public:
    explicit ConversionPiece(const foutPieceSpec& spec)
        : spec_(spec),
          takesFieldArguments_(takesArgument(spec.width) || takesArgument(spec.precision)) {
        if (spec.precision.kind == FieldKind::Fixed) fixedPrecision_ = spec.precision.value;
    }

    bool consumesArgument() const final { return true; }

    void printPiece(PrintOutput& output, printfArgumentSource& source) const final {
        if (!takesFieldArguments_) {
            if (spec_.position != 0) source.selectArgument(spec_.position);
            return print({.output = output,
                          .width = spec_.width.value,
                          .left = spec_.flags.left,
                          .precision = fixedPrecision_,
                          .precisionMagnitude = spec_.precision.value},
                         source);
        }
        const std::int64_t width = resolve(spec_.width, widthValidator, source);
        const std::int64_t precision = resolve(spec_.precision, precisionValidator, source);
        if (spec_.position != 0) source.selectArgument(spec_.position);

        const bool hasPrecision = spec_.precision.kind != FieldKind::None && precision >= 0;
        print({.output = output,
               .width = static_cast<std::size_t>(std::abs(width)),
               .left = spec_.flags.left || width < 0,
               .precision = hasPrecision ? Precision(precision) : std::nullopt,
               .precisionMagnitude = static_cast<std::size_t>(std::abs(precision))},
              source);
    }

protected:
    virtual void print(const Field& field, printfArgumentSource& source) const = 0;

    /// True for an empty argument, which prints nothing at all. Having none left is a failure.
    static bool skipEmpty(printfArgumentSource& source) {
        const bool hasArgument = source.holdsText();
        if (!source.passOverEmpty()) return false;
        if (!hasArgument) throw PrintFailure{IoStatus::EmptyArgument};
        return true;
    }

    /// Hands the next value to `printExact` if T holds it exactly, and prints any other as %e
    /// would.
    template <std::integral T>
    void printAs(const Field& field, printfArgumentSource& source, auto printExact) const {
        if (skipEmpty(source)) return;
        const bool isCharacter = source.holdsUnreadChars();
        const double value = source.nextDouble();
        if (isCharacter) return printExact(static_cast<T>(static_cast<char16_t>(value)));
        if (holdsExactly<T>(value)) return printExact(static_cast<T>(value));
        printFloat(field, value, 'e');
    }

    /// A precision overrules the flag '0'.
    bool zeroFillsInteger(const Field& field) const { return spec_.flags.zero && !field.precision; }

    void printFloat(const Field& field, double value, char letter) const {
        if (!std::isfinite(value)) return printNonFinite(field, value);
        NumberFormatter formatter(spec_.flags);
        field.writer().writeNumber(formatter.formatFloat(value, letter, field.precision),
                                   spec_.flags.zero);
    }

    void printText(const Field& field, std::u16string_view text) const {
        field.writer().writeText(text, spec_.flags.zero ? '0' : ' ');
    }

    foutPieceSpec spec_;

private:
    static bool takesArgument(const FieldValue& field) {
        return field.kind == FieldKind::NextArgument || field.kind == FieldKind::NumberedArgument;
    }

    /// Without '*', the field is the same every time: that of the format.
    bool takesFieldArguments_;
    Precision fixedPrecision_;

    void printNonFinite(const Field& field, double value) const {
        field.writer().writeNumber(
            std::isnan(value)
                ? NumberText{.prefix = spec_.options.iSuffixMode ? "+" : "", .digits = "NaN"}
                : NumberText{.prefix = signText(value < 0, spec_.flags), .digits = "Inf"});
    }
};

class foutFormatPieceForEFG final : public ConversionPiece {
    using ConversionPiece::ConversionPiece;

    void print(const Field& field, printfArgumentSource& source) const override {
        if (!skipEmpty(source)) printFloat(field, source.nextDouble(), spec_.letter);
    }
};

template <std::signed_integral T>
class foutFormatPieceForDI final : public ConversionPiece {
    using ConversionPiece::ConversionPiece;

    void print(const Field& field, printfArgumentSource& source) const override {
        printAs<T>(field, source, [&](T value) {
            NumberFormatter formatter(spec_.flags);
            field.writer().writeNumber(formatter.formatSigned(value, field.precision),
                                       zeroFillsInteger(field));
        });
    }
};

template <std::unsigned_integral T>
class foutFormatPieceForOUX final : public ConversionPiece {
    using ConversionPiece::ConversionPiece;

    void print(const Field& field, printfArgumentSource& source) const override {
        printAs<T>(field, source, [&](T value) {
            NumberFormatter formatter(spec_.flags);
            field.writer().writeNumber(
                formatter.formatUnsigned(value, spec_.letter, field.precision),
                zeroFillsInteger(field));
        });
    }
};

class foutFormatPieceForC final : public ConversionPiece {
    using ConversionPiece::ConversionPiece;

    void print(const Field& field, printfArgumentSource& source) const override {
        printAs<char16_t>(field, source, [&](char16_t unit) { printText(field, {&unit, 1}); });
    }
};

class foutFormatPieceForS final : public ConversionPiece {
    using ConversionPiece::ConversionPiece;

    void print(const Field& field, printfArgumentSource& source) const override {
        if (source.holdsNonCharacter()) return printFloat(field, source.nextDouble(), 'e');

        const bool isText = source.holdsText();
        const std::u16string_view text = source.nextString();
        if (!isText) {
            utIssueWarning(
                std::string(spec_.options.idPrefix) + "InputForPercentSIsNotOfClassChar",
                "The argument for the %s format specifier must be of type char (a string).");
        }
        printText(field, text.substr(0, field.precision.value_or(text.size())));
    }
};

/// The bits of a value as a Float, always with all their digits.
template <class Bits, class Float>
class foutFormatPieceForOUXbt final : public ConversionPiece {
    using ConversionPiece::ConversionPiece;

    void print(const Field& field, printfArgumentSource& source) const override {
        if (skipEmpty(source)) return;

        NumberFormatter formatter({});
        const auto bits = std::bit_cast<Bits>(static_cast<Float>(source.nextDouble()));
        NumberText text = formatter.formatUnsigned(bits, spec_.letter, digitCount(field));
        if (spec_.flags.alternate && spec_.letter == 'x') text.prefix = "0x";
        if (spec_.flags.alternate && spec_.letter == 'X') text.prefix = "0X";
        field.writer().writeNumber(text);
    }

    std::size_t digitCount(const Field& field) const {
        constexpr std::size_t bits = std::numeric_limits<Bits>::digits;
        const std::size_t needed = spec_.letter == 'o'   ? (bits + 2) / 3 + spec_.flags.alternate
                                   : spec_.letter == 'u' ? std::numeric_limits<Bits>::digits10 + 1
                                                         : bits / 4;
        if (spec_.precision.kind != FieldKind::None) {
            return std::max(needed, field.precisionMagnitude);
        }
        return spec_.flags.zero && !field.left ? std::max(needed, field.width) : needed;
    }
};

// ---- Which piece serves which conversion --------------------------------------------------------

struct PieceKind {
    std::string_view letters;
    ModifierCode modifier;
    std::unique_ptr<foutFormatPiece> (*create)(const foutPieceSpec&);
};

template <class Piece>
std::unique_ptr<foutFormatPiece> create(const foutPieceSpec& spec) {
    return std::make_unique<Piece>(spec);
}

constexpr PieceKind pieceKinds[] = {
    {"di", ModifierCode::None, create<foutFormatPieceForDI<std::int32_t>>},
    {"di", ModifierCode::Short, create<foutFormatPieceForDI<std::int16_t>>},
    {"di", ModifierCode::Long, create<foutFormatPieceForDI<std::int64_t>>},
    {"ouxX", ModifierCode::None, create<foutFormatPieceForOUX<std::uint32_t>>},
    {"ouxX", ModifierCode::Short, create<foutFormatPieceForOUX<std::uint16_t>>},
    {"ouxX", ModifierCode::Long, create<foutFormatPieceForOUX<std::uint64_t>>},
    {"ouxX", ModifierCode::SingleBits, create<foutFormatPieceForOUXbt<std::uint32_t, float>>},
    {"ouxX", ModifierCode::DoubleBits, create<foutFormatPieceForOUXbt<std::uint64_t, double>>},
    {"eEfgG", ModifierCode::None, create<foutFormatPieceForEFG>},
    {"s", ModifierCode::None, create<foutFormatPieceForS>},
    {"c", ModifierCode::None, create<foutFormatPieceForC>},
};

}  // namespace

std::unique_ptr<foutFormatPiece> createLiteralPiece(std::u16string_view text) {
    return std::make_unique<foutFormatPieceForLiterals>(text);
}

std::unique_ptr<foutFormatPiece> createFormatPiece(const foutPieceSpec& spec) {
    if (spec.letter == 'c' && spec.precision.kind != FieldKind::None) return nullptr;
    for (const PieceKind& kind : pieceKinds) {
        if (kind.modifier == spec.modifier && kind.letters.find(spec.letter) != kind.letters.npos) {
            return kind.create(spec);
        }
    }
    return nullptr;
}

}  // namespace Vantrel::FileIO
