// Reading elements in any precision, machine format and skip.

#include <algorithm>
#include <cstring>
#include <memory>

#include "fileio/binary/precision.h"
#include "fileio/stream/file.h"

namespace Vantrel::FileIO {
namespace Fread {
namespace {

/// The elements that are converted at a time.
constexpr std::size_t pieceLength = 8192;
/// Gaps up to this many bytes are read rather than sought over.
constexpr std::uint64_t longestReadSkip = 8192;

bool skipByReading(fileStream& source, std::uint64_t bytes) {
    while (bytes != 0) {
        const std::size_t step = std::min(source.peek().size(), bytes);
        if (step == 0) return false;
        source.consume(step);
        bytes -= step;
        utLongjmpIfInterruptPending();
    }
    return true;
}

/// False when the file ends in the gap, or when a long gap reaches its end.
bool skipForward(fileStream& source, std::uint64_t bytes) {
    if (bytes <= longestReadSkip) return skipByReading(source, bytes);

    const auto size = source.size();
    if (!size) return false;
    const auto position = source.getPosition();
    if (!position || *position > *size) {  // A pipe, or a file that does not tell its size.
        source.setError(IoStatus::Ok);
        return skipByReading(source, bytes);
    }
    if (bytes < static_cast<std::uint64_t>(*size - *position)) {
        return source.setPosition(*position + static_cast<std::int64_t>(bytes));
    }
    if (source.setPosition(*size)) source.peek();
    source.setError(orElse(source.error(), IoStatus::AtEndOfFile));
    return false;
}

/// Reads groups of elements, each followed by a gap. A subclass says how elements are read.
class FreadClass : public MemoryOperationOverloads {
public:
    FreadClass(fileStream& source, const PrecisionString& precision, OutputBuffer& result)
        : source_(source), precision_(precision), result_(result) {}
    virtual ~FreadClass() = default;

    /// Brings the stream to the kind of access that follows; false when pending bits are stuck.
    virtual bool prepare() { return source_.carry().finish(); }

    /// False when the data ended or failed first. What was read until then is kept.
    bool run(std::size_t count, std::uint64_t skip) {
        if (skip == 0) return read(count) == count;
        for (std::size_t total = 0; total < count; total += precision_.repeat()) {
            const std::size_t group = std::min(precision_.repeat(), count - total);
            if (read(group) < group) return false;
            if (group < precision_.repeat() && !skipsAfterPartialGroup()) break;
            if (!skipGap(skip)) return false;
        }
        return true;
    }

protected:
    /// Appends up to `count` elements to the result, and returns their number.
    virtual std::size_t read(std::size_t count) = 0;
    virtual bool skipGap(std::uint64_t skip) { return skipForward(source_, skip); }
    virtual bool skipsAfterPartialGroup() const { return false; }

    /// Reads elements of the file's own class.
    std::size_t readElements(std::size_t count, OutputBuffer& out) {
        if (out.classId() == ClassId::Char) return source_.readChars(out, count);
        return source_.readBytesToBuffer(count, out);
    }

    fileStream& source_;
    const PrecisionString& precision_;
    OutputBuffer& result_;
};

/// The file holds the very bytes of the result, which are read straight into it.
class FreadSame final : public FreadClass {
public:
    using FreadClass::FreadClass;

private:
    std::size_t read(std::size_t count) override { return readElements(count, result_); }
    bool skipsAfterPartialGroup() const override { return true; }
};

/// Converts piece by piece, so that only the result grows with the file.
class FreadDiffConv : public FreadClass {
public:
    using FreadClass::FreadClass;

protected:
    /// Appends up to `pieceLength` elements to the result.
    virtual std::size_t readPiece(std::size_t count) = 0;

private:
    std::size_t read(std::size_t count) final {
        std::size_t total = 0;
        while (total < count) {
            const std::size_t wanted = std::min(pieceLength, count - total);
            const std::size_t got = readPiece(wanted);
            total += got;
            if (got < wanted) break;
            utLongjmpIfInterruptPending();
        }
        return total;
    }
};

/// Elements of another class or machine format.
class FreadConvert final : public FreadDiffConv {
public:
    using FreadDiffConv::FreadDiffConv;

private:
    std::size_t readPiece(std::size_t count) override {
        void* const piece = scratch_.reserve(count).data;
        const ClassId id = scratch_.classId();
        std::size_t got;
        if (id == ClassId::Char) {
            got = source_.decodeChars(static_cast<char16_t*>(piece), count);
        } else {
            got = source_.read(count, piece, scratch_.elementBytes());
            utDconvert(piece, got, scratch_.elementBytes(), precision_.format());
        }
        if (id == ClassId::Logical) makeTruthValues({static_cast<std::uint8_t*>(piece), got});
        result_.appendConverted(piece, id, got);
        return got;
    }

    /// A file may hold any byte where a logical is expected.
    static void makeTruthValues(std::span<std::uint8_t> bytes) {
        for (std::uint8_t& byte : bytes) byte = byte != 0;
    }

    OutputBuffer scratch_{precision_.fileType().classId};
};

/// Bit fields, whose gaps are counted in bits too.
class FreadBitConvert final : public FreadDiffConv {
public:
    using FreadDiffConv::FreadDiffConv;

    bool prepare() override { return carry_.prepare(CarryByte::Direction::Reading, order_); }

private:
    std::size_t readPiece(std::size_t count) override {
        auto* const values = static_cast<std::uint64_t*>(scratch_.reserve(count).data);
        std::size_t got = 0;
        for (; got < count; ++got) {
            const auto value = readBitValue();
            if (!value) break;
            values[got] = *value;
        }
        result_.appendConverted(values, isSigned_ ? ClassId::Int64 : ClassId::Uint64, got);
        return got;
    }

    /// A signed value comes with its sign extended to 64 bits.
    std::optional<std::uint64_t> readBitValue() {
        const PrecisionType& type = precision_.fileType();
        if (order_ == ByteOrder::Big && !carry_.takeBits(type.paddingBits())) return std::nullopt;
        const auto value = carry_.takeBits(type.bits);
        if (!value) return std::nullopt;
        // The last value counts even if the file ends within its padding.
        if (order_ == ByteOrder::Little) carry_.takeBits(type.paddingBits());

        const std::uint64_t signBit = isSigned_ ? std::uint64_t{1} << (type.bits - 1) : 0;
        return (*value ^ signBit) - signBit;
    }

    bool skipGap(std::uint64_t bits) override {
        const auto inCarry = std::min<std::uint64_t>(bits, carry_.bitsToBoundary());
        carry_.takeBits(static_cast<int>(inCarry));
        bits -= inCarry;
        if (bits == 0) return true;
        // The last byte of the gap is read, since the next value may begin in it.
        const std::uint64_t wholeBytes = (bits - 1) / 8;
        return skipForward(source_, wholeBytes) &&
               carry_.takeBits(static_cast<int>(bits - 8 * wholeBytes));
    }

    CarryByte& carry_ = source_.carry();
    const ByteOrder order_ = utGetDataEndianType(precision_.format());
    const bool isSigned_ = precision_.fileType().isSigned();
    OutputBuffer scratch_{ClassId::Uint64};
};

std::unique_ptr<FreadClass> create(fileStream& source, const PrecisionString& precision,
                                   OutputBuffer& result) {
    const PrecisionType& type = precision.fileType();
    if (type.bits != 0) return std::make_unique<FreadBitConvert>(source, precision, result);

    const bool native = type.raw || precision.format() == utGetDataSizeType();
    if (native && type.classId == result.classId() && type.classId != ClassId::Logical) {
        return std::make_unique<FreadSame>(source, precision, result);
    }
    return std::make_unique<FreadConvert>(source, precision, result);
}

/// A column of class `id` that has the bytes as its memory, the last element padded with zeros.
kaArray* makeArrayOfBytes(OutputBuffer& bytes, ClassId id) {
    const std::size_t rows = (bytes.count() + elementSizeOf(id) - 1) / elementSizeOf(id);
    if (rows == 0) return kaCreateNumericMatrix(0, 0, id);
    if (id == ClassId::Uint8) return bytes.makeArray(rows, 1);
    if (id == ClassId::Logical) return kaMustBe(ArrayPtr(bytes.makeArray(rows, 1)), id);

    kaArray* column = kaCreateNumericMatrix(rows, 1, id);
    std::memcpy(kaGetWritableData(column, id).data(), bytes.data(), bytes.count());
    return column;
}

}  // namespace
}  // namespace Fread

ReadResult vlAbsFile::fread(const SizeAttribute& size, const PrecisionString& precision,
                            std::uint64_t skip) {
    beginOperation();
    const bool raw = precision.fileType().raw;
    OutputBuffer elements(raw ? ClassId::Uint8 : precision.resultClass());

    if (!size.readsNothing()) {
        const auto reader = Fread::create(*stream_, precision, elements);
        const std::size_t wanted =
            size.readsAll() ? fileStream::noLimit : size.rows() * size.columns();
        if (!reader->prepare()) {
            fail(IoStatus::CarryWriteFailed);
        } else if (!reader->run(wanted, skip)) {
            fail(IoStatus::Unknown);
            probeReadFailure(elements.count() == 0);
        }
    }

    const std::size_t count = elements.count();
    if (raw) return {ArrayPtr(Fread::makeArrayOfBytes(elements, precision.resultClass())), count};
    const bool asRow = count != 0 && size.isPair() && size.rows() == 1;
    return {ArrayPtr(asRow ? elements.makeRowArray() : elements.makeShapedArray(size)), count};
}

}  // namespace Vantrel::FileIO
