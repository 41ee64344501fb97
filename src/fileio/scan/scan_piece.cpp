/*
 * Reads input according to the single pieces of a scan format, and builds those pieces for the
 * format parser. A piece takes characters from the stream, appends what it stores to the output
 * buffer and returns whether it succeeded; after a failure the driver fetches the reason from the
 * stream. Numbers are converted through a chosen C++ type, while words, characters and sets share
 * one path that stores text either as char or as doubles. Pieces are read again on each pass over
 * the format, so nothing from one pass may leak into the next.
 */
#include "fileio/scan/scan_piece.h"

#include <cstdint>
#include <type_traits>

#include "fileio/scan/scan_set.h"

namespace Vantrel::FileIO {
namespace {

/// Fails after the next character was refused, which is no mismatch when there is none.
bool failToMatch(TcodnStream& source) {
    if (!source.atEof()) source.setError(orElse(source.error(), IoStatus::MatchingFailure));
    return false;
}

// Pieces before this one still do their work: "%d%q" stores its number first, and only then fails.
// Its output class is the default char, so it does not turn a text format into a numeric one.
class finFormatPieceError final : public finFormatPiece {
    bool read(TcodnStream& source, OutputBuffer&) override {
        source.setError(IoStatus::InvalidFormat);
        return false;
    }
};

/// White space in the text matches any amount of it, also none.
class finFormatPieceLiteral final : public finFormatPiece {
public:
    // Only a view is kept, so the format string must outlive the piece.
    explicit finFormatPieceLiteral(std::u16string_view text) : text_(text) {}

    bool isLiteral() const override { return true; }

    bool read(TcodnStream& source, OutputBuffer&) override {
        // A doubled '%' is stepped over as one expected character: "a%%b" visits indexes 0, 1 and
        // 3, and so matches "a%b".
        for (std::size_t i = 0; i < text_.size(); i += text_[i] == u'%' ? 2 : 1) {
            const char16_t expected = text_[i];
            if (vlu_isspace(expected)) {
                source.skipWhitespace();
            } else if (!source.readCharIf([&](char16_t c) { return c == expected; })) {
                // Characters that matched before the mismatch are not put back.
                return failToMatch(source);
            }
        }
        return true;
    }

private:
    std::u16string_view text_;
};

// Carries the width and the '*' for number and text directives alike. A suppressed one still reads
// and can fail, but the driver does not count it.
class DirectivePiece : public finFormatPiece {
public:
    explicit DirectivePiece(const finPieceSpec& spec) : spec_(spec) {}

    bool storesValue() const final { return !spec_.suppress; }

protected:
    finPieceSpec spec_;
};

// ---- Numbers ------------------------------------------------------------------------------------

/// The number passes through T on its way to double: an integer keeps its low bits.
template <class T>
class finFormatPieceT final : public DirectivePiece {
public:
    finFormatPieceT(const finPieceSpec& spec, int base) : DirectivePiece(spec), base_(base) {}

    ClassId outputClass() const override { return ClassId::Double; }

    bool read(TcodnStream& source, OutputBuffer& out) override {
        auto value = scan(source);
        // With "%hd" the input 70000 is cut to 16 bits and stored as 4464, which is 70000 - 65536.
        // A suppressed number still returns success, so the scan goes on to the next piece.
        if (value && !spec_.suppress) out.append(static_cast<double>(static_cast<T>(*value)));
        return value.has_value();
    }

    std::size_t readRun(TcodnStream& source, OutputBuffer& out, std::size_t most) override {
        // `scanFloats` writes straight to `out`, with no conversion through T and no word of the
        // '*'. Every case that needs either goes through `read` one value at a time.
        if (!std::is_same_v<T, double> || spec_.suppress) {
            return finFormatPiece::readRun(source, out, most);
        }
        return source.scanFloats(spec_.item, out, most);
    }

private:
    // `if constexpr` leaves a single return in each instance, so the deduced type may differ from
    // one T to another. The base matters to integers only.
    auto scan(TcodnStream& source) const {
        if constexpr (std::floating_point<T>) {
            return source.scanFloat(spec_.item);
        } else if constexpr (std::signed_integral<T>) {
            return source.scanSigned(spec_.item, base_);
        } else {
            return source.scanUnsigned(spec_.item, base_);
        }
    }

    int base_;
};

template <class Plain, class Short, class Long>
ScanPiece makeNumberPiece(SUB_FORMAT modifier, const finPieceSpec& spec, int base) {
    switch (modifier) {
        case SUB_FORMAT::Short: return std::make_unique<finFormatPieceT<Short>>(spec, base);
        case SUB_FORMAT::Long: return std::make_unique<finFormatPieceT<Long>>(spec, base);
        default: return std::make_unique<finFormatPieceT<Plain>>(spec, base);
    }
}

// The types stand in the order plain, 'h', 'l': "%d" keeps 32 bits, "%hd" 16 and "%ld" 64. For
// floats 'l' changes nothing, and 'h' rounds to single precision.
constexpr auto makeSigned = makeNumberPiece<std::int32_t, std::int16_t, std::int64_t>;
constexpr auto makeUnsigned = makeNumberPiece<std::uint32_t, std::uint16_t, std::uint64_t>;
constexpr auto makeFloat = makeNumberPiece<double, float, double>;

struct NumberConversion {
    std::u16string_view letters;
    ScanPiece (*make)(SUB_FORMAT, const finPieceSpec&, int base);
    int base;
};

// Any one letter of an entry selects it, and each entry accepts both size modifiers.
constexpr NumberConversion numberConversions[] = {
    {u"d", makeSigned, 10},  {u"i", makeSigned, 0},     {u"u", makeUnsigned, 10},
    {u"o", makeUnsigned, 8}, {u"xX", makeUnsigned, 16}, {u"eEfgG", makeFloat, 10},
};

// ---- Text ---------------------------------------------------------------------------------------

class TextPiece : public DirectivePiece {
public:
    using DirectivePiece::DirectivePiece;

    // Text goes directly into a char buffer. For a double buffer it passes through `scratch_` and
    // becomes character codes: "abc" adds 97, 98 and 99, three elements that the driver counts as
    // one value. Suppressed text takes the same detour and is dropped.
    bool read(TcodnStream& source, OutputBuffer& out) final {
        if (out.classId() == ClassId::Char && !spec_.suppress) return readText(source, out);

        // The piece is used again on later passes, and without this the earlier text would be
        // appended once more.
        scratch_.clear();
        if (!readText(source, scratch_)) return false;
        if (!spec_.suppress) out.appendAll<double>(scratch_.elements<char16_t>());
        return true;
    }

private:
    /// False when it took nothing.
    virtual bool readText(TcodnStream& source, OutputBuffer& chars) const = 0;

    OutputBuffer scratch_{ClassId::Char};
};

class finFormatPieceS final : public TextPiece {
    using TextPiece::TextPiece;

    bool readText(TcodnStream& source, OutputBuffer& chars) const override {
        return source.readWord(chars, spec_.item.width) > 0;
    }
};

class finFormatPieceC final : public TextPiece {
    using TextPiece::TextPiece;

    bool readText(TcodnStream& source, OutputBuffer& chars) const override {
        const std::size_t width = spec_.item.width;
        // Without a width one character is read. With "%5c", input that ends after three
        // characters still succeeds with those three.
        return source.readChars(chars, width == TcodnStream::noLimit ? 1 : width) > 0;
    }
};

class finFormatPieceCMATCH final : public TextPiece {
public:
    // The set is parsed here into ranges of its own, so `set` need not outlive the piece, unlike
    // the text of a literal.
    finFormatPieceCMATCH(std::u16string_view set, const finPieceSpec& spec)
        : TextPiece(spec), set_(set) {}

private:
    bool readText(TcodnStream& source, OutputBuffer& chars) const override {
        const auto accepts = [this](char32_t c) { return set_.accepts(c); };
        // One accepted character is enough: "%[a-c]" takes "abc" from "abcd" and leaves the "d".
        // With none accepted, the scan ends as a mismatch unless the input is at its end.
        return source.readCharsWhile(chars, spec_.item.width, accepts) > 0 || failToMatch(source);
    }

    ScanSet set_;
};

}  // namespace

// Only number conversions take a size modifier, so they are tried first. "%ls" falls through to
// null, which the parser replaces with an error piece.
ScanPiece makeScanPiece(char16_t letter, SUB_FORMAT modifier, const finPieceSpec& spec) {
    for (const auto& [letters, make, base] : numberConversions) {
        if (letters.find(letter) != letters.npos) return make(modifier, spec, base);
    }
    if (modifier != SUB_FORMAT::None) return nullptr;
    if (letter == u's') return std::make_unique<finFormatPieceS>(spec);
    if (letter == u'c') return std::make_unique<finFormatPieceC>(spec);
    return nullptr;
}

ScanPiece makeSetPiece(std::u16string_view set, const finPieceSpec& spec) {
    return std::make_unique<finFormatPieceCMATCH>(set, spec);
}

ScanPiece makeLiteralPiece(std::u16string_view text) {
    return std::make_unique<finFormatPieceLiteral>(text);
}

ScanPiece makeErrorPiece() {
    return std::make_unique<finFormatPieceError>();
}

}  // namespace Vantrel::FileIO
