#include "workspace/flat_file.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "frame/handler.h"
#include "workspace/load_file.h"

namespace {

enum class ByteKind : std::uint8_t { Value, Separator, LineEnd, Comment };

const std::array<ByteKind, 256>& byteKinds() {
    static const auto table = [] {
        std::array<ByteKind, 256> kinds{};
        for (char32_t c = 0; c < 0x80; ++c) {
            if (vlu_isspace(c) || c == ',' || c == ';') kinds[c] = ByteKind::Separator;
        }
        kinds['\r'] = kinds['\n'] = ByteKind::LineEnd;
        kinds['%'] = ByteKind::Comment;
        return kinds;
    }();
    return table;
}

/// Passes over bytes that are part of a value whatever the table says, sixteen at a time: all above
/// the space but the three that separate or comment. Stops where the table must decide.
const char* skipValueBytes(const char* at, const char* end) {
    constexpr std::ptrdiff_t lanes = sizeof(__m128i);
    const auto equal = [](__m128i block, char c) {
        return _mm_cmpeq_epi8(block, _mm_set1_epi8(c));
    };
    for (; end - at >= lanes; at += lanes) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i upToSpace = _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(' ')), block);
        const __m128i marks =
            _mm_or_si128(_mm_or_si128(equal(block, ','), equal(block, ';')), equal(block, '%'));
        const auto stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(upToSpace, marks)));
        if (stops != 0) return at + std::countr_zero(stops);
    }
    return at;
}

/// One pass over the file, which cuts it into values and rows.
class FlatFileReader {
public:
    FlatFileReader(std::FILE* stream, const std::string& name) : name_(name), stream_(stream) {}
    virtual ~FlatFileReader() = default;

    void scan() {
        constexpr std::size_t blockSize = 1 << 16;
        if (std::fseek(stream_, 0, SEEK_SET) < 0) cantReadFile(name_);
        std::clearerr(stream_);
        HostVector<char> block(blockSize);
        while (const std::size_t count = std::fread(block.data(), 1, block.size(), stream_)) {
            utLongjmpIfInterruptPending();
            scanBlock({block.data(), count});
            endBlock();
        }
        if (std::ferror(stream_)) cantReadFile(name_);
        scanBlock("\n");
    }

    /// The rows that have ended. Blank lines and comments do not count.
    std::size_t rows() const { return rows_; }

protected:
    /// The values that have ended in this row, and the characters so far of the next.
    std::size_t tokens() const { return tokens_; }
    std::size_t length() const { return length_; }
    const char* name() const { return name_.c_str(); }

private:
    // Each is called before the counts above move on. A value may arrive in several pieces.
    virtual void addChars(std::string_view piece) = 0;
    virtual void endToken() {}
    virtual void endLine() = 0;
    /// The pieces given so far are about to be overwritten.
    virtual void endBlock() {}

    void scanBlock(std::string_view block) {
        const auto& kinds = byteKinds();
        const auto kindOf = [&](char c) { return kinds[static_cast<unsigned char>(c)]; };
        const char* const end = block.data() + block.size();
        for (const char* at = block.data(); at != end;) {
            const ByteKind kind = kindOf(*at);
            const char* const surely =
                kind == ByteKind::Value ? skipValueBytes(at + 1, end) : at + 1;
            const char* const runEnd =
                std::find_if(surely, end, [&](char c) { return kindOf(c) != kind; });
            if (kind == ByteKind::LineEnd) inComment_ = false;
            if (!inComment_) takeRun(kind, {at, runEnd});
            at = runEnd;
        }
    }

    void takeRun(ByteKind kind, std::string_view run) {
        if (kind == ByteKind::Value) {
            addChars(run);
            length_ += run.size();
            return;
        }
        if (length_ > 0) {
            endToken();
            ++tokens_;
            length_ = 0;
        }
        if (kind == ByteKind::LineEnd && tokens_ > 0) {
            endLine();
            ++rows_;
            tokens_ = 0;
        }
        inComment_ = kind == ByteKind::Comment;
    }

    const std::string& name_;
    std::FILE* stream_;
    std::size_t rows_ = 0;
    std::size_t tokens_ = 0;
    std::size_t length_ = 0;
    bool inComment_ = false;
};

/// The first pass: measures the file, and checks that its rows are equally long.
class FlatFileAnalyzer final : public FlatFileReader {
public:
    using FlatFileReader::FlatFileReader;

    std::size_t columns() const { return columns_; }
    std::size_t longest() const { return longest_; }

private:
    void addChars(std::string_view piece) override {
        longest_ = std::max(longest_, length() + piece.size());
    }

    void endLine() override {
        if (columns_ == 0) columns_ = tokens();
        if (columns_ != tokens()) {
            kaErrMsgIdAndTxt("KORVEX:load:numColumnsNotSame",
                             "Number of columns on line %zu of ASCII file %s\n"
                             "must be the same as previous lines.",
                             rows() + 1, name());
        }
    }

    std::size_t columns_ = 0;
    std::size_t longest_ = 0;
};

/// The number that a value begins with, in any form that C reads, also with D for the exponent.
std::optional<double> numberIn(std::string_view value) {
    if (const auto [number, length] = ut_strtod(value); length == value.size()) return number;

    HostVector<char> text(value.size() + 1);
    std::ranges::replace_copy_if(
        value, text.data(), [](char c) { return c == 'd' || c == 'D'; }, 'e');
    double number = 0;
    if (std::sscanf(text.data(), "%le", &number) == 1) return number;
    return std::nullopt;
}

/// The second pass: converts the values. Whatever differs from the first means a changed file.
class FlatFileParser final : public FlatFileReader {
public:
    FlatFileParser(std::FILE* stream, const std::string& name, const FlatFileAnalyzer& first,
                   std::span<double> data)
        : FlatFileReader(stream, name), first_(first), buffer_(first.longest()), data_(data) {}

    void fill() {
        scan();
        requireUnchanged(rows() == first_.rows());
    }

private:
    // A value that arrives in one piece, as nearly all do, is read where it lies.
    void addChars(std::string_view piece) override {
        requireUnchanged(length() + piece.size() <= buffer_.size());
        if (length() == 0) {
            whole_ = piece;
            return;
        }
        keepPiece();
        std::ranges::copy(piece, buffer_.data() + length());
    }

    void endBlock() override {
        if (length() > 0) keepPiece();
    }

    void keepPiece() {
        std::ranges::copy(whole_, buffer_.data());
        whole_ = {};
    }

    void endToken() override {
        requireUnchanged(rows() < first_.rows() && tokens() < first_.columns());
        const std::string_view value =
            whole_.empty() ? std::string_view(buffer_.data(), length()) : whole_;
        whole_ = {};
        const std::optional<double> number = numberIn(value);
        if (!number) {
            kaErrMsgIdAndTxt("KORVEX:load:unknownText",
                             "Unknown text on line number %zu of ASCII file %s\n\"%s\".",
                             rows() + 1, name(), std::string(value).c_str());
        }
        data_[tokens() * first_.rows() + rows()] = *number;
    }

    void endLine() override { requireUnchanged(tokens() == first_.columns()); }

    void requireUnchanged(bool unchanged) const {
        if (!unchanged) {
            kaErrMsgIdAndTxt("KORVEX:load:FileIsGrowing",
                             "File %s is currently in use by another process or thread. You should "
                             "be able to load once the other process or thread has released the "
                             "file.",
                             name());
        }
    }

    const FlatFileAnalyzer& first_;
    HostVector<char> buffer_;
    /// The value so far, when it is one piece in the present block.
    std::string_view whole_;
    std::span<double> data_;
};

}  // namespace

ArrayPtr readFlatFile(std::FILE* stream, const std::string& name) {
    FlatFileAnalyzer analyzer(stream, name);
    analyzer.scan();
    ArrayPtr matrix(kaCreateDoubleMatrix(analyzer.rows(), analyzer.columns()));
    FlatFileParser(stream, name, analyzer, kaWritableElements<double>(matrix.get())).fill();
    return matrix;
}
