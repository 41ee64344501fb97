// Writing elements in any precision, machine format and skip.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "fileio/binary/precision.h"
#include "fileio/stream/file.h"

namespace Vantrel::FileIO {
namespace Fwrite {
namespace {

/// The elements that are converted at a time.
constexpr std::size_t pieceLength = 8192;
/// Elements that need no conversion still go in pieces, so that Ctrl-C is heard.
constexpr std::size_t directPieceLength = 1 << 22;

constexpr std::array<char, 8192> zeros{};

/// A run of elements of one class.
struct Elements {
    std::span<const std::byte> bytes;
    ClassId classId;

    std::size_t count() const { return bytes.size() / elementSizeOf(classId); }
    Elements slice(std::size_t first, std::size_t length) const {
        const std::size_t size = elementSizeOf(classId);
        return {bytes.subspan(first * size, length * size), classId};
    }
};

/// Moves over gaps: what the file holds there stays, and past its end they become zeros.
class GapWriter {
public:
    explicit GapWriter(fileStream& target) : target_(target) {}

    bool skipForward(std::uint64_t bytes) {
        if (!pastEnd_ && !seekInside(bytes)) return false;
        if (bytes > zeros.size() && canSeek_ && !leaveHole(bytes)) return false;
        while (bytes != 0) {
            const std::size_t step = std::min(bytes, zeros.size());
            if (target_.write(step, zeros.data(), 1) < step) return false;
            bytes -= step;
            utLongjmpIfInterruptPending();
        }
        return true;
    }

private:
    /// Seeks over the part of the gap that lies inside the file, and takes it off `bytes`.
    bool seekInside(std::uint64_t& bytes) {
        const auto size = target_.size();
        if (!size || !target_.checkWritable()) return false;
        const auto position = target_.getPosition();
        target_.setError(IoStatus::Ok);
        canSeek_ = position && target_.permission().mode() != FilePermission::Mode::Append;

        const auto rest = canSeek_ ? std::max<std::int64_t>(*size - *position, 0) : 0;
        const auto inside = std::min(bytes, static_cast<std::uint64_t>(rest));
        pastEnd_ = inside == static_cast<std::uint64_t>(rest);
        bytes -= inside;
        return inside == 0 || target_.setPosition(*position + static_cast<std::int64_t>(inside));
    }

    /// Seeks to the last byte of a long gap; the system fills in the zeros before it.
    bool leaveHole(std::uint64_t& bytes) {
        const auto position = target_.getPosition();
        if (!position) return false;
        std::int64_t last;
        if (__builtin_add_overflow(*position, bytes - 1, &last)) {
            target_.setError(static_cast<IoStatus>(EFBIG));
            return false;
        }
        bytes = 1;
        return target_.setPosition(last);
    }

    fileStream& target_;
    bool pastEnd_ = false;
    bool canSeek_ = false;
};

/// Writes groups of elements, each preceded by a gap. A subclass says how elements are written.
class FwriteClass : public MemoryOperationOverloads {
public:
    FwriteClass(fileStream& target, const PrecisionString& precision)
        : target_(target), precision_(precision) {}
    virtual ~FwriteClass() = default;

    /// Brings the stream to the kind of access that follows; false when that cannot be.
    virtual bool prepare() { return target_.carry().finish(); }

    /// Returns the number of elements written.
    std::size_t run(Elements source, std::uint64_t skip) {
        const std::size_t count = source.count();
        const std::size_t group = skip == 0 ? count : precision_.repeat();
        std::size_t written = 0;
        while (written < count) {
            const std::size_t inGroup = written % group;
            if (skip != 0 && inGroup == 0 && !skipGap(skip)) break;
            const std::size_t length = std::min({count - written, group - inGroup, longestPiece()});
            const std::size_t accepted = write(source.slice(written, length));
            written += accepted;
            if (accepted < length) break;
            utLongjmpIfInterruptPending();
        }
        return written;
    }

protected:
    virtual std::size_t write(Elements piece) = 0;
    virtual std::size_t longestPiece() const { return pieceLength; }
    virtual bool skipGap(std::uint64_t skip) { return gaps_.skipForward(skip); }

    /// Writes elements of the file's own class.
    std::size_t writeElements(const void* elements, std::size_t count) {
        const ClassId id = precision_.fileType().classId;
        if (id != ClassId::Char) return target_.write(count, elements, elementSizeOf(id));
        return target_.writeChars({static_cast<const char16_t*>(elements), count});
    }

    fileStream& target_;
    const PrecisionString& precision_;
    GapWriter gaps_{target_};
};

/// The array holds the very bytes of the file, which are written straight from it.
class FwriteSame final : public FwriteClass {
public:
    using FwriteClass::FwriteClass;

private:
    std::size_t write(Elements piece) override {
        return writeElements(piece.bytes.data(), piece.count());
    }
    std::size_t longestPiece() const override { return directPieceLength; }
};

/// Elements of another class or machine format.
class FwriteConvert final : public FwriteClass {
public:
    using FwriteClass::FwriteClass;

private:
    std::size_t write(Elements piece) override {
        const auto [converted, count] = scratch_.reserve(piece.count());
        kaConvertBufferToType(converted, scratch_.classId(), piece.bytes.data(), piece.classId,
                              count);
        if (scratch_.classId() != ClassId::Char) {
            utDconvert(converted, count, scratch_.elementBytes(), precision_.format());
        }
        return writeElements(converted, count);
    }

    OutputBuffer scratch_{precision_.fileType().classId};
};

/// Bit fields, whose gaps are counted in bits too.
class FwriteBits final : public FwriteClass {
public:
    using FwriteClass::FwriteClass;

    bool prepare() override {
        return carry_.prepare(CarryByte::Direction::Writing,
                              utGetDataEndianType(precision_.format()));
    }

private:
    std::size_t write(Elements piece) override {
        return visitElementType(piece.classId, [&]<class T>(T) {
            const auto* values = reinterpret_cast<const T*>(piece.bytes.data());
            const std::size_t count = piece.count();
            std::size_t written = 0;
            while (written < count && carry_.putBits(fieldOf(values[written]), unitBits_)) {
                ++written;
            }
            return written;
        });
    }

    /// The value rounded and saturated, in the field's bits. NaN counts as too large.
    template <class T>
    std::uint64_t fieldOf(T value) const {
        const std::uint64_t largest = isSigned_ ? mask_ >> 1 : mask_;
        if constexpr (std::floating_point<T>) {
            if (std::isnan(value)) return largest;
        }
        if (!isSigned_) return std::min(convertElement<std::uint64_t>(value), largest);
        const auto high = static_cast<std::int64_t>(largest);
        const std::int64_t field = std::clamp(convertElement<std::int64_t>(value), -high - 1, high);
        return static_cast<std::uint64_t>(field) & mask_;
    }

    bool skipGap(std::uint64_t bits) override {
        const auto inCarry = std::min<std::uint64_t>(bits, carry_.bitsToBoundary());
        bits -= inCarry;
        return carry_.keepBits(static_cast<int>(inCarry)) &&
               (bits < 8 || gaps_.skipForward(bits / 8)) &&
               carry_.keepBits(static_cast<int>(bits % 8));
    }

    CarryByte& carry_ = target_.carry();
    const PrecisionType& type_ = precision_.fileType();
    const bool isSigned_ = type_.isSigned();
    const int unitBits_ = type_.bits + type_.paddingBits();
    const std::uint64_t mask_ = std::numeric_limits<std::uint64_t>::max() >> (64 - type_.bits);
};

std::unique_ptr<FwriteClass> dispatch(fileStream& target, const PrecisionString& precision,
                                      ClassId sourceClass) {
    const PrecisionType& type = precision.fileType();
    if (type.bits != 0) return std::make_unique<FwriteBits>(target, precision);

    const bool native = type.raw || precision.format() == utGetDataSizeType();
    if (native && type.classId == sourceClass) {
        return std::make_unique<FwriteSame>(target, precision);
    }
    return std::make_unique<FwriteConvert>(target, precision);
}

}  // namespace
}  // namespace Fwrite

std::size_t vlAbsFile::fwrite(const kaArray* data, const PrecisionString& precision,
                              std::uint64_t skip) {
    beginOperation();
    const ClassId id = kaGetClassID(data);
    const Fwrite::Elements source{kaGetData(data, id),
                                  precision.fileType().raw ? ClassId::Uint8 : id};
    if (source.count() == 0) return 0;

    const auto writer = Fwrite::dispatch(*stream_, precision, source.classId);
    if (!writer->prepare()) {
        fail(IoStatus::CarryWriteFailed);
        return 0;
    }
    const std::size_t written = writer->run(source, skip);
    if (written == source.count()) return flush() ? written : 0;
    fail(written == 0 ? IoStatus::NoSpace : IoStatus::Unknown);
    return written;
}

}  // namespace Vantrel::FileIO
