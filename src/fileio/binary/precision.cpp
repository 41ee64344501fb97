/*
 * Turns the precision text of fread and fwrite into a file type, a result class and a repeat
 * count. The helpers take their part off the front of a shared view, so the order of calls follows
 * the grammar: a star or a count, a type name, then an optional result class. Exact names are
 * looked up before bit fields are tried by prefix. A false or empty result rejects the text.
 */
#include "fileio/binary/precision.h"

#include <algorithm>
#include <charconv>

#include "korvex/ascii.h"

namespace Vantrel::FileIO {
namespace {

constexpr AttributeError badPrecision{"KORVEX:badprecision_ka", "Invalid precision."};
constexpr int maxBits = 64;

struct TypeName {
    std::string_view name;
    ClassId classId;
};

constexpr TypeName typeNames[] = {
    {"bool", ClassId::Logical},
    {"logical", ClassId::Logical},
    {"char", ClassId::Char},
    {"char*1", ClassId::Char},
    {"schar", ClassId::Int8},
    {"signed char", ClassId::Int8},
    {"uchar", ClassId::Uint8},
    {"unsigned char", ClassId::Uint8},
    {"short", ClassId::Int16},
    {"ushort", ClassId::Uint16},
    {"unsigned short", ClassId::Uint16},
    {"int", ClassId::Int32},
    {"uint", ClassId::Uint32},
    {"unsigned int", ClassId::Uint32},
    {"long", ClassId::Int32},
    {"ulong", ClassId::Uint32},
    {"unsigned long", ClassId::Uint32},
    {"int8", ClassId::Int8},
    {"uint8", ClassId::Uint8},
    {"int16", ClassId::Int16},
    {"uint16", ClassId::Uint16},
    {"int32", ClassId::Int32},
    {"uint32", ClassId::Uint32},
    {"int64", ClassId::Int64},
    {"uint64", ClassId::Uint64},
    {"integer*1", ClassId::Int8},
    {"integer*2", ClassId::Int16},
    {"integer*4", ClassId::Int32},
    {"integer*8", ClassId::Int64},
    {"single", ClassId::Single},
    {"float", ClassId::Single},
    {"float32", ClassId::Single},
    {"real*4", ClassId::Single},
    {"double", ClassId::Double},
    {"float64", ClassId::Double},
    {"real*8", ClassId::Double},
};

struct BitFieldPrefix {
    std::string_view prefix;
    bool isSigned;
    const char* warningId = nullptr;
    const char* warning = nullptr;
};

// "int" and "uint" also begin names such as "int32", so these rows work only because the table of
// exact names is searched first; "int12" gets this far.
constexpr BitFieldPrefix bitFieldPrefixes[] = {
    {"bit", true},
    {"ubit", false},
    {"int", true, "KORVEX:FileIO:InvalidIntPrecision", "Please use bit* instead of int*"},
    {"uint", false, "KORVEX:FileIO:InvalidUIntPrecision", "Please use ubit* instead of uint*"},
};

/// Takes a mark and the white space after it.
bool takeMark(std::string_view& text, std::string_view mark) {
    if (!takePrefix(text, mark)) return false;
    // When only white space is left the search gives npos, which must be cut to the size before
    // remove_prefix.
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    return true;
}

/// 0 when there is no number or it is too large.
int takeNumber(std::string_view& text) {
    int number = 0;
    // On overflow from_chars leaves the number at 0 but still moves past its digits.
    const char* end = std::from_chars(text.data(), text.data() + text.size(), number).ptr;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return number;
}

ClassId classOfBits(int bits, bool isSigned) {
    if (bits <= 8) return isSigned ? ClassId::Int8 : ClassId::Uint8;
    if (bits <= 16) return isSigned ? ClassId::Int16 : ClassId::Uint16;
    if (bits <= 32) return isSigned ? ClassId::Int32 : ClassId::Uint32;
    return isSigned ? ClassId::Int64 : ClassId::Uint64;
}

/// `text` is "N" or "NinM".
std::optional<PrecisionType> parseBitField(std::string_view text, const BitFieldPrefix& kind) {
    const int bits = takeNumber(text);
    const bool padded = takePrefix(text, "in");
    const int unitBits = padded ? takeNumber(text) : bits;
    // A missing or overlarge number arrives as 0 and fails here, as does "bit9in8". Keeping the
    // bits within 1 to 64 also keeps the shifts by `bits - 1` and `64 - bits` in the reader and
    // writer valid.
    if (!text.empty() || bits < 1 || bits > unitBits || unitBits > maxBits) return std::nullopt;

    if (kind.warning && !padded) kaWarningMsgIdAndTxt(kind.warningId, "%s", kind.warning);
    // The class follows the padded width: "bit12in32" gives Int32, although 12 bits fit in Int16.
    return PrecisionType{.classId = classOfBits(unitBits, kind.isSigned),
                         .bits = bits,
                         .unitBits = padded ? unitBits : 0};
}

std::optional<PrecisionType> parseType(std::string_view name) {
    if (name == "noconvert") return PrecisionType{.raw = true};
    for (const TypeName& row : typeNames) {
        if (row.name == name) return PrecisionType{.classId = row.classId};
    }
    for (const BitFieldPrefix& kind : bitFieldPrefixes) {
        if (takePrefix(name, kind.prefix)) return parseBitField(name, kind);
    }
    return std::nullopt;
}

}  // namespace

bool PrecisionType::isSigned() const {
    return visitElementType(classId, []<class T>(T) { return std::is_signed_v<T>; });
}

PrecisionString::PrecisionString(Use use, DataSizeType format)
    : CharAttrValidator(badPrecision, "uchar"), use_(use), format_(format) {}

bool PrecisionString::parse() {
    std::string_view text = text_;
    const bool keepsClass = takeMark(text, "*");
    if (!keepsClass && !parseRepeat(text)) return false;

    const std::string_view name = text.substr(0, text.find('='));
    const auto type = parseType(name);
    if (!type) return false;
    fileType_ = *type;
    // "*int16" gives Int16; without the star the class stays Double unless "=>" names another.
    if (keepsClass) resultClass_ = fileType_.classId;

    text.remove_prefix(name.size());
    if (text.empty()) return true;
    return use_ == Use::Reading && !keepsClass && takeMark(text, "=>") && parseResultClass(text);
}

bool PrecisionString::parseRepeat(std::string_view& text) {
    // A digit further on, as in "int8", is no count, and the repeat stays 1.
    if (text.find_first_of("0123456789") != 0) return true;
    repeat_ = static_cast<std::size_t>(takeNumber(text));
    // A count of 0 must not pass: fread advances its loop by it and fwrite takes a remainder by
    // it.
    return repeat_ != 0 && takeMark(text, "*");
}

bool PrecisionString::parseResultClass(std::string_view text) {
    const auto type = parseType(text);
    if (!type) return false;
    // "int16=>noconvert" keeps Int16, the class of the file.
    resultClass_ = type->raw ? fileType_.classId : type->classId;
    // A bit field names a class only if it fills that class.
    const auto classBits = static_cast<int>(8 * elementSizeOf(type->classId));
    // "ubit8" passes as Uint8, but "ubit12" fails because its class has 16 bits, and "bit8in8"
    // because it has a unit width.
    return type->unitBits == 0 && (type->bits == 0 || type->bits == classBits);
}

}  // namespace Vantrel::FileIO
