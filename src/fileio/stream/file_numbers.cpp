// Numbers in a file's text, by the grammar of the C library's fscanf. It looks ahead one character
// and no more, so what began like a number is consumed even where it turns out to be none.

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

#include "korvex/ascii.h"

#include "fileio/stream/file_stream.h"

namespace Vantrel::FileIO {
namespace {

bool isDigit(char c, int base) {
    return digitValue(static_cast<unsigned char>(c)) < base;
}

/// The bytes of the window, where they are the text. What was taken is consumed at the end.
class WindowText : boost::noncopyable {
public:
    explicit WindowText(TcodnStream& source) : source_(source) {}
    ~WindowText() { source_.consume(length_); }

    static void skipSpace(TcodnStream& source) {
        for (auto next = source.peek(); !next.empty() && isAsciiSpace(next.front());
             next = source.peek()) {
            source.consume(1);
        }
    }

    /// NUL at the end of the data.
    char next() {
        if (length_ == bytes_.size()) bytes_ = source_.peek(length_ + 1);
        return length_ < bytes_.size() ? bytes_[length_] : '\0';
    }
    void take() { ++length_; }
    std::size_t length() const { return length_; }
    std::string_view text() const { return bytes_.substr(0, length_); }

private:
    TcodnStream& source_;
    std::string_view bytes_;
    std::size_t length_ = 0;
};

/// The units of UTF-16 or UTF-32, read from the window. A number and the blanks before it are
/// ASCII, each character a unit of its own, so they need no converter; what is taken is consumed
/// at the end.
class UnitText : boost::noncopyable {
public:
    explicit UnitText(TcodnStream& source) : source_(source), layout_(*source.unitLayout()) {}
    ~UnitText() { source_.consume(text_.size() * layout_.width); }

    static void skipSpace(TcodnStream& source) {
        const auto layout = *source.unitLayout();
        while (isAsciiSpace(asciiAt(source.peek(layout.width), 0, layout))) {
            source.consume(layout.width);
        }
    }

    /// NUL at the end of the data, and for a character that no number holds.
    char next() {
        const std::size_t end = (text_.size() + 1) * layout_.width;
        if (bytes_.size() < end) bytes_ = source_.peek(end);
        return asciiAt(bytes_, text_.size(), layout_);
    }
    void take() { text_ += next(); }
    std::size_t length() const { return text_.size(); }
    std::string_view text() const { return text_; }

private:
    /// The unit at `index`, where it is ASCII.
    static char asciiAt(std::string_view bytes, std::size_t index, TcodnStream::UnitLayout layout) {
        const std::size_t start = index * layout.width;
        if (bytes.size() < start + layout.width) return '\0';
        std::uint32_t unit = 0;
        for (std::size_t k = 0; k < layout.width; ++k) {
            const std::size_t place = layout.bigEndian ? k : layout.width - 1 - k;
            unit = unit << 8 | static_cast<unsigned char>(bytes[start + place]);
        }
        return unit < 0x80 ? static_cast<char>(unit) : '\0';
    }

    TcodnStream& source_;
    TcodnStream::UnitLayout layout_;
    std::string_view bytes_;
    std::string text_;
};

/// Characters decoded one by one, for a character set whose bytes are not the text. The one
/// looked at last and not taken is given back at the end.
class DecodedText : boost::noncopyable {
public:
    explicit DecodedText(TcodnStream& source) : source_(source) {}
    ~DecodedText() {
        if (ahead_) source_.unread(ahead_->bytes);
    }

    static void skipSpace(TcodnStream& source) {
        while (source.readCharIf(isSpace)) continue;
    }

    /// NUL at the end of the data, and for a character that no number holds.
    char next() {
        if (!ahead_) ahead_ = source_.readChar();
        return ahead_ && ahead_->unit < 0x80 ? static_cast<char>(ahead_->unit) : '\0';
    }
    void take() {
        text_ += static_cast<char>(ahead_->unit);
        ahead_.reset();
    }
    std::size_t length() const { return text_.size(); }
    std::string_view text() const { return text_; }

private:
    /// As in the bytes of a character set in which numbers are plain.
    static bool isSpace(char16_t c) { return c < 0x80 && isAsciiSpace(static_cast<char>(c)); }

    TcodnStream& source_;
    std::optional<DecodedChar> ahead_;
    std::string text_;
};

/// The text of one number as it grows, at most `width` characters.
template <class Text>
class Field {
public:
    Field(TcodnStream& source, std::size_t width) : text_(source), width_(width) {}

    std::string_view text() const { return text_.text(); }

    /// Takes a character, or a lower-case letter in either case.
    bool take(char c) {
        if (asciiLower(next()) != c) return false;
        text_.take();
        return true;
    }

    bool takeWord(std::string_view word) {
        return std::ranges::all_of(word, [this](char c) { return take(c); });
    }

    /// Returns whether there was a minus sign.
    bool takeSign() { return !take('+') && take('-'); }

    std::size_t takeDigits(int base) {
        const std::size_t start = text_.length();
        while (isDigit(next(), base)) text_.take();
        return text_.length() - start;
    }

private:
    /// NUL where the field must end.
    char next() { return text_.length() == width_ ? '\0' : text_.next(); }

    Text text_;
    std::size_t width_;
};

/// Passes what comes before the number; false when a percent sign is missing.
template <class Text>
bool skipToNumber(TcodnStream& source, const ScanItem& item) {
    Text::skipSpace(source);
    for (std::size_t i = 0; i < item.percentSigns; ++i) {
        if (!Field<Text>(source, 1).take('%')) return false;
        Text::skipSpace(source);
    }
    return true;
}

template <class Field>
std::optional<double> readFloat(Field& field) {
    const double sign = field.takeSign() ? -1 : 1;
    if (field.take('n')) {
        if (!field.takeWord("an")) return std::nullopt;
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (field.take('i')) {
        if (!field.takeWord("nf") || (field.take('i') && !field.takeWord("nity"))) {
            return std::nullopt;
        }
        return sign * std::numeric_limits<double>::infinity();
    }

    const bool leadingZero = field.take('0');
    const bool hexadecimal = leadingZero && field.take('x');
    const int base = hexadecimal ? 16 : 10;
    std::size_t digits = field.takeDigits(base) + (leadingZero && !hexadecimal);
    if (field.take('.')) digits += field.takeDigits(base);
    if (digits == 0) return std::nullopt;
    if (field.take(hexadecimal ? 'p' : 'e')) {
        field.takeSign();
        field.takeDigits(10);
    }
    if (hexadecimal) return std::strtod(std::string(field.text()).c_str(), nullptr);
    return ut_strtod(field.text()).value;
}

struct Integer {
    bool negative;
    std::optional<std::uint64_t> magnitude;  ///< Nothing when it exceeds 64 bits.
};

template <class Field>
std::optional<Integer> readInteger(Field& field, int base) {
    const bool negative = field.takeSign();
    const bool leadingZero = field.take('0');
    if (leadingZero && (base == 0 || base == 16) && field.take('x')) base = 16;
    if (base == 0) base = leadingZero ? 8 : 10;
    const std::size_t digits = field.takeDigits(base);
    if (digits == 0 && !leadingZero) return std::nullopt;

    const char* end = field.text().data() + field.text().size();
    std::uint64_t magnitude = 0;
    if (std::from_chars(end - digits, end, magnitude, base).ec == std::errc::result_out_of_range) {
        return Integer{negative, std::nullopt};
    }
    return Integer{negative, magnitude};
}

template <class Text, class Reader>
auto scanItemIn(TcodnStream& source, const ScanItem& item, Reader read) {
    std::invoke_result_t<Reader, Field<Text>&> number;
    if (skipToNumber<Text>(source, item)) {
        Field<Text> field(source, item.width);
        number = read(field);
    }
    if (!number) source.setError(orElse(source.error(), IoStatus::Unknown));
    return number;
}

/// Out of the way of the usual reading from the bytes, also in the code.
template <class Reader>
[[gnu::cold]] auto scanDecodedItem(TcodnStream& source, const ScanItem& item, Reader read) {
    if (source.unitLayout()) return scanItemIn<UnitText>(source, item, read);
    return scanItemIn<DecodedText>(source, item, read);
}

/// Reads the number with `read`, from the bytes where it can.
template <class Reader>
auto scanItem(TcodnStream& source, const ScanItem& item, Reader read) {
    if (!source.numbersArePlain()) [[unlikely]] {
        return scanDecodedItem(source, item, read);
    }
    return scanItemIn<WindowText>(source, item, read);
}

std::optional<Integer> scanInteger(TcodnStream& source, const ScanItem& item, int base) {
    return scanItem(source, item, [base](auto& field) { return readInteger(field, base); });
}

}  // namespace

std::optional<double> fileStream::scanFloat(const ScanItem& item) {
    return scanItem(*this, item, [](auto& field) { return readFloat(field); });
}

std::optional<std::int64_t> fileStream::scanSigned(const ScanItem& item, int base) {
    using Limits = std::numeric_limits<std::int64_t>;
    const auto number = scanInteger(*this, item, base);
    if (!number) return std::nullopt;
    const auto& [negative, magnitude] = *number;
    if (!magnitude || !std::in_range<std::int64_t>(*magnitude)) {
        return negative ? Limits::min() : Limits::max();
    }
    return static_cast<std::int64_t>(negative ? -*magnitude : *magnitude);
}

std::optional<std::uint64_t> fileStream::scanUnsigned(const ScanItem& item, int base) {
    const auto number = scanInteger(*this, item, base);
    if (!number) return std::nullopt;
    const auto& [negative, magnitude] = *number;
    if (!magnitude) return std::numeric_limits<std::uint64_t>::max();
    return negative ? -*magnitude : *magnitude;
}

}  // namespace Vantrel::FileIO
