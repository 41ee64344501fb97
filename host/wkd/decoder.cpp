/*
 * Rebuilds one variable's value from its payload. The descent goes from shape to contents:
 * readContents picks a reader by the shape, and the container readers come back to it through
 * readMember, one level deeper. Two pieces of state span the recursion: awaited_, which ties
 * allocations to the bytes still left, and objects_, which lists finished objects and handles for
 * later repeats. The numbers in that list match the encoder's because both sides count an object
 * after its members. Input that breaks a rule ends in Damaged.
 */
#include <algorithm>
#include <functional>
#include <set>

#include "wkd/failures.h"
#include "wkd/hooks.h"
#include "wkd/values.h"

namespace korvex::wkd {
namespace {

Complexity complexityOf(const wkdShape& shape) {
    return shape.complex ? Complexity::Complex : Complexity::Real;
}

std::size_t bytesPerElement(const wkdShape& shape) {
    return elementSizeOf(shape.classId) * (shape.complex ? 2 : 1);
}

/// The rest of the host indexes with these unchecked.
void checkIndices(const kaArray* sparse) {
    const auto starts = kaGetJc(sparse);
    const auto rows = kaGetIr(sparse);
    // These three facts together keep the subspans below within rows, so they must hold before the
    // loop takes the first one.
    require(starts.front() == 0 && starts.back() == rows.size() && std::ranges::is_sorted(starts));
    for (std::size_t j = 0; j + 1 < starts.size(); ++j) {
        const auto column = rows.subspan(starts[j], starts[j + 1] - starts[j]);
        // With greater_equal, equal neighbours are refused too, so rows must rise strictly: 0, 2,
        // 5 passes and 0, 2, 2 does not. Because they rise, testing the last one against the row
        // count covers the whole column.
        require(std::ranges::adjacent_find(column, std::greater_equal()) == column.end());
        require(column.empty() || column.back() < kaGetM(sparse));
    }
}

class Decoder {
public:
    Decoder(BlockReader& in, LoadedObjects& loaded) : in_(in), loaded_(loaded) {}

    const std::set<std::string>& unknownClasses() const { return unknownClasses_; }

    // The shape was read with the record's head, so the payload holds an optional identity and
    // then the contents, in that order.
    ArrayPtr readVariable(const wkdShape& shape, bool identified) {
        if (!identified) return readContents(shape, 0);
        require(hasIdentity(shape.classId));
        return readContents(shape, 0, readIdentity());
    }

private:
    ArrayPtr readContents(const wkdShape& shape, int depth,
                          std::optional<Identity> identity = std::nullopt) {
        const std::optional<std::size_t> count = elementCount(shape);
        // No count means more elements than the host allows. The depth limit bounds the recursion,
        // and the encoder keeps the same one.
        require(count && depth <= maxNesting);
        // Sparse goes first: such an array is double or logical, and the next test looks at the
        // class alone.
        if (shape.sparse) return readSparse(shape);
        if (isPlainClass(shape.classId)) return readFull(shape, *count);
        if (shape.classId == ClassId::Cell) return readCell(shape, *count, depth);
        if (shape.classId == ClassId::Struct) return readStruct(shape, *count, depth);
        return readObject(shape, depth, identity);
    }

    /// Comes before every allocation: the run must still have the bytes to fill it, besides one
    /// for each member that the containers around it are waiting for.
    void expect(std::size_t count, std::size_t bytesEach) const {
        // Dividing avoids the overflow that count * bytesEach could have. With 100 bytes
        // remaining, 20 members awaited and 8 bytes each, up to 10 elements pass. The first test
        // keeps the subtraction from wrapping.
        require(awaited_ <= in_.remaining() && count <= (in_.remaining() - awaited_) / bytesEach);
    }

    ArrayPtr readFull(const wkdShape& shape, std::size_t count) {
        expect(count, bytesPerElement(shape));
        ArrayPtr array(
            kaCreateUninitNumericArray(shape.dimensions, shape.classId, complexityOf(shape)));
        readNumbers(array.get());
        return array;
    }

    ArrayPtr readSparse(const wkdShape& shape) {
        const std::size_t stored = in_.readCount();
        const std::size_t columns = shape.dimensions[1];
        expect(columns + 1, sizeof(std::size_t));
        expect(stored, sizeof(std::size_t) + bytesPerElement(shape));
        // A matrix cannot store more elements than it has places. The count is known to exist, as
        // readContents required it.
        require(stored <= elementCount(shape));
        ArrayPtr array(kaCreateSparse(shape.dimensions[0], columns, stored, shape.classId,
                                      complexityOf(shape)));
        const auto starts = kaGetWritableJc(array.get());
        const auto rows = kaGetWritableIr(array.get());
        in_.read(std::as_writable_bytes(starts));
        in_.read(std::as_writable_bytes(rows));
        checkIndices(array);
        readNumbers(array.get());
        return array;
    }

    void readNumbers(kaArray* array) {
        const ClassId id = kaGetClassID(array);
        const WritableBytes real = kaGetWritableData(array, id, ComplexPart::Real);
        in_.read(real);
        if (kaIsComplex(array)) in_.read(kaGetWritableData(array, id, ComplexPart::Imaginary));
        if (id == ClassId::Logical) {
            require(std::ranges::all_of(real, [](std::byte b) { return b <= std::byte{1}; }));
        }
    }

    ArrayPtr readCell(const wkdShape& shape, std::size_t count, int depth) {
        expect(count, 1);
        // Each member takes at least its tag byte, hence the 1 passed to expect. From here on
        // those bytes are reserved, so that a nested array cannot claim what its later siblings
        // need.
        awaited_ += count;
        ArrayPtr cell(kaCreateCellArray(shape.dimensions));
        for (std::size_t i = 0; i < count; ++i) {
            kaSetCell(cell.get(), i, readMember(depth + 1).release());
        }
        return cell;
    }

    // Collects the names as they arrive, without reserving room for the announced number. A name
    // that comes twice is refused.
    std::vector<std::string> readFieldNames() {
        std::vector<std::string> names;
        std::set<std::string> seen;
        for (std::uint64_t left = in_.readCount(); left > 0; --left) {
            names.push_back(in_.readText());
            require(seen.insert(names.back()).second);
        }
        return names;
    }

    ArrayPtr readStruct(const wkdShape& shape, std::size_t count, int depth) {
        std::vector<std::string> names = readFieldNames();
        const std::size_t fields = names.size();
        // Without fields there are no members, and expect would divide by zero. Otherwise, passing
        // also proves that count * fields below does not overflow.
        if (fields > 0) expect(count, fields);
        awaited_ += count * fields;
        ArrayPtr record(kaCreateStructArray(shape.dimensions, std::move(names)));
        for (std::size_t i = 0; i < count * fields; ++i) {
            ArrayPtr member = readMember(depth + 1);
            // The fields of one element come together: with 3 fields, i = 7 is field 1 of element
            // 2.
            kaSetFieldByNumber(record.get(), i / fields, i % fields, member.release());
        }
        return record;
    }

    /// Another variable may have brought the same object already. Then the state that is stored
    /// again with this one is read, and the object that was made from it the first time is used.
    ArrayPtr readObject(const wkdShape& shape, int depth, std::optional<Identity> identity) {
        ArrayPtr state = readStruct(shape, 1, depth);
        ArrayPtr value = objectHooks().load ? objectHooks().load(shape, state) : nullptr;
        // When nothing could be loaded, an object is kept as its state struct and its class is
        // reported. A function handle has no such substitute and counts as damage.
        if (!value) {
            require(shape.classId == ClassId::Object);
            unknownClasses_.insert(shape.objectClass);
            value = std::move(state);
        }
        if (identity) {
            const auto [known, added] = loaded_.try_emplace(*identity);
            if (added) {
                known->second = {shape, ArrayPtr(kaCreateSharedDataCopy(value))};
            } else {
                const wkdShape& first = known->second.shape;
                // The same identity must mean the same class. The value just made from the
                // repeated state is then dropped for a shared copy of the first.
                require(first.classId == shape.classId && first.objectClass == shape.objectClass);
                value.reset(kaCreateSharedDataCopy(known->second.value));
            }
        }
        // Added once the state has been read, so an object inside this one has the lower number.
        // One already known by its identity takes a place as well, or later repeat numbers would
        // be off.
        objects_.emplace_back(kaCreateSharedDataCopy(value));
        return value;
    }

    Identity readIdentity() {
        const std::uint64_t save = in_.readCount();
        return {save, in_.readCount()};
    }

    ArrayPtr readMember(int depth) {
        // This member's tag is read next, so its byte need not be held back from the contents any
        // longer.
        --awaited_;
        switch (static_cast<MemberTag>(in_.readByte())) {
            case MemberTag::Unset: return nullptr;
            // An object or handle may come under this tag too, and is then read without an
            // identity.
            case MemberTag::Value: return readContents(readShape(in_), depth);
            case MemberTag::Repeat: {
                const std::uint64_t number = in_.readCount();
                require(number < objects_.size());
                return ArrayPtr(kaCreateSharedDataCopy(objects_[number]));
            }
            case MemberTag::Shared: {
                const Identity identity = readIdentity();
                const wkdShape shape = readShape(in_);
                require(hasIdentity(shape.classId));
                return readContents(shape, depth, identity);
            }
        }
        throw Damaged();
    }

    BlockReader& in_;
    LoadedObjects& loaded_;
    // Members that the enclosing containers announced and that have not been begun.
    std::size_t awaited_ = 0;
    std::vector<ArrayPtr> objects_;
    std::set<std::string> unknownClasses_;
};

}  // namespace

ArrayPtr readContents(BlockReader& in, const wkdShape& shape, bool identified,
                      LoadedObjects& loaded, std::vector<std::string>& unknownClasses) {
    // A new decoder for each variable starts the repeat numbers at 0 again, while loaded belongs
    // to the caller and can link variables that hold the same object.
    Decoder decoder(in, loaded);
    ArrayPtr value = decoder.readVariable(shape, identified);
    in.finish();
    unknownClasses.assign(decoder.unknownClasses().begin(), decoder.unknownClasses().end());
    return value;
}

}  // namespace korvex::wkd
