#include "fileio/scan/input_string_stream.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "korvex/ascii.h"
#include "korvex/unicode.h"

#include "fileio/stream/output_buffer.h"

namespace Vantrel::FileIO {
namespace {

constexpr std::size_t maxBytesPerUnit = 3;

/// What `ut_strtod` gives, with the plain decimal numbers that most texts hold read in place: for
/// them it does just this.
inline ParsedNumber parseDouble(std::string_view field) {
    const std::size_t sign = field.starts_with('-');
    if (field.size() > sign && (isAsciiDigit(field[sign]) || field[sign] == '.')) {
        double value = 0;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (error == std::errc{}) return {value, static_cast<std::size_t>(end - field.data())};
    }
    return ut_strtod(field);
}

/// No number takes white space or a control character, and such a byte is never part of a longer
/// character.
bool endsWord(char byte) {
    return static_cast<unsigned char>(byte) <= ' ';
}

/// Just after the last byte that ends a word, or 0.
std::size_t lastWordEnd(std::string_view bytes) {
    return std::find_if(bytes.rbegin(), bytes.rend(), endsWord).base() - bytes.begin();
}

struct Counted {
    std::size_t bytes;
    std::size_t units;
};

/// The UTF-16 units that the leading bytes of `text` decode to, as far as `limit` but for a
/// character that goes on past it, and the bytes that those take.
Counted countUnits(std::string_view text, std::size_t limit) {
    Counted counted{};
    while (counted.bytes < limit) {
        const std::size_t ascii =
            asciiPrefixLength(text.substr(counted.bytes, limit - counted.bytes), false);
        counted = {counted.bytes + ascii, counted.units + ascii};
        if (counted.bytes == limit) break;
        std::size_t next = counted.bytes;
        UChar32 c = 0;
        U8_NEXT_OR_FFFD(text, next, text.size(), c);
        if (next > limit) break;
        counted = {next, counted.units + U16_LENGTH(c)};
    }
    return counted;
}

}  // namespace

inputStringStream::inputStringStream(std::u16string_view text)
    : TcodnStream("UTF-8"), unconverted_(text), bytes_(1) {
    setWindow({bytes_.data(), 0});
    underflow(0);
}

void inputStringStream::underflow(std::size_t atLeast) {
    std::size_t start = window().data() - bytes_.data();
    std::size_t end = start + window().size();
    // What was read goes, but for the bytes that may yet be given back.
    if (start > unreadLimit) {
        const std::size_t limit = start - unreadLimit;
        const Counted dropped =
            allAscii_ ? Counted{limit, limit} : countUnits({bytes_.data(), held_}, limit);
        std::copy(bytes_.begin() + dropped.bytes, bytes_.begin() + held_, bytes_.begin());
        held_ -= dropped.bytes;
        start -= dropped.bytes;
        end -= dropped.bytes;
        droppedUnits_ += dropped.units;
    }

    // The window grows to the last byte that ends a word, `atLeast` bytes on at the least.
    for (std::size_t searched = std::max(start + atLeast, end + 1) - 1;;) {
        const std::size_t found =
            searched < held_ ? lastWordEnd({bytes_.data() + searched, held_ - searched}) : 0;
        if (found > 0) {
            end = searched + found;
            break;
        }
        if (unconverted_.empty()) {
            end = held_;
            break;
        }
        searched = std::max(searched, held_);
        convertBlock();
    }
    setWindow({bytes_.data() + start, end - start});
    if (end - start < atLeast) setEndSeen(true);
}

void inputStringStream::convertBlock() {
    constexpr std::size_t blockUnits = 8192;
    std::size_t units = std::min(unconverted_.size(), blockUnits);
    // The two halves of a surrogate pair stay together.
    if (units < unconverted_.size() && U16_IS_LEAD(unconverted_[units - 1])) --units;
    const std::size_t needed = held_ + units * maxBytesPerUnit + 1;
    if (bytes_.size() < needed) bytes_.resize(std::max(needed, 2 * bytes_.size()));

    const std::u16string_view block = unconverted_.substr(0, units);
    unconverted_.remove_prefix(units);
    char* const target = bytes_.data() + held_;
    std::size_t length = narrowAscii(block, target);
    if (length < block.size()) {
        length += utf16_to_lcp_n(block.substr(length), target + length);
        allAscii_ = false;
    }
    const std::string_view added(target, length);
    const std::size_t nul = added.find('\0');
    if (nul != added.npos) unconverted_ = {};
    held_ += std::min(nul, added.size());
}

/// Passes over white space, and shows the bytes that the number may take.
inline std::string_view inputStringStream::nextField(const ScanItem& item) {
    for (std::string_view rest = window();;) {
        const auto start = std::ranges::find_if_not(rest, isAsciiSpace);
        consume(start - rest.begin());
        if (start != rest.end()) break;
        rest = peek();
        if (rest.empty()) break;
    }
    return window().substr(0, item.width);
}

template <class T>
std::optional<T> inputStringStream::accept(T value, std::size_t length) {
    consume(length);
    if (length > 0) return value;
    setError(window().empty() ? IoStatus::Ok : IoStatus::MatchingFailure);
    return std::nullopt;
}

template <class T>
std::optional<T> inputStringStream::scanInteger(const ScanItem& item, int base,
                                                T (*convert)(const char*, char**, int)) {
    const std::string_view field = nextField(item);
    // The C library reads up to a NUL, so one stands at the end of the field meanwhile.
    char& afterField = bytes_[field.data() + field.size() - bytes_.data()];
    const char saved = std::exchange(afterField, '\0');
    char* end = nullptr;
    const T value = convert(field.data(), &end, base);
    afterField = saved;
    return accept(value, end - field.data());
}

std::optional<double> inputStringStream::scanFloat(const ScanItem& item) {
    const auto [value, length] = parseDouble(nextField(item));
    return accept(value, length);
}

// The loop of the base, with its calls made here.
std::size_t inputStringStream::scanFloats(const ScanItem& item, OutputBuffer& out,
                                          std::size_t most) {
    std::size_t done = 0;
    for (; done < most; ++done) {
        const auto [value, length] = parseDouble(nextField(item));
        if (!accept(value, length)) break;
        out.append(value);
    }
    return done;
}

std::optional<std::int64_t> inputStringStream::scanSigned(const ScanItem& item, int base) {
    return scanInteger(item, base, std::strtol);
}

std::optional<std::uint64_t> inputStringStream::scanUnsigned(const ScanItem& item, int base) {
    return scanInteger(item, base, std::strtoul);
}

std::size_t inputStringStream::charactersConsumed() const {
    const auto read = static_cast<std::size_t>(window().data() - bytes_.data());
    return droppedUnits_ + countUnits({bytes_.data(), read}, read).units;
}

}  // namespace Vantrel::FileIO
