/*
 * Writes one value as the payload that the decoder reads back, going from writeContents through
 * writeMember and back again for nested members. Objects and handles are recognised by the address
 * of what their copies share. Within a variable, visits_ turns a second meeting into a short
 * repeat number; across variables, SavedObjects gives the same object the same identity. Both keep
 * a copy of the value, so that the address stays taken while the entry lasts.
 */
#include <unordered_map>

#include "wkd/failures.h"
#include "wkd/hooks.h"
#include "wkd/values.h"

namespace korvex::wkd {
namespace {

/// What all copies of an object or a function handle share; null for any other array.
const void* sharedPartOf(const kaArray* value) {
    if (kaIsObject(value)) return &kaGetObject(value);
    return kaIsFunctionHandle(value) ? &kaGetFunctionHandle(value) : nullptr;
}

class Encoder {
public:
    Encoder(BlockWriter& out, SavedObjects& saved) : out_(out), saved_(saved) {}

    void writeVariable(const kaArray* value) {
        // The shape is not written here, as it stands in the record's head. The identity must
        // precede the contents, where readVariable looks for it.
        if (hasIdentity(kaGetClassID(value))) writeIdentity(value);
        writeContents(value, 0);
    }

    void writeContents(const kaArray* value, int depth) {
        if (depth > maxNesting) throw Refused();
        if (kaIsPlain(value)) {
            writeNumbers(value);
        } else if (kaIsCell(value)) {
            for (const kaArray* member : kaGetCells(value)) writeMember(member, depth + 1);
        } else if (kaIsStruct(value)) {
            writeFields(value, depth);
        } else {
            writeState(value, depth);
        }
    }

private:
    struct Visit {
        ArrayPtr value;                     ///< Keeps its address from being used again.
        std::optional<std::size_t> number;  ///< None while its state is being written.
    };

    void writeNumbers(const kaArray* value) {
        if (kaIsSparse(value)) {
            out_.writeCount(kaGetNumNonZeroEl(value));
            out_.write(std::as_bytes(kaGetJc(value)));
            out_.write(std::as_bytes(kaGetIr(value)));
        }
        out_.write(kaGetData(value, kaGetClassID(value), ComplexPart::Real));
        // Written without asking whether the value is complex, while the decoder reads this part
        // for complex arrays alone. For a real array the span must therefore be empty.
        out_.write(kaGetData(value, kaGetClassID(value), ComplexPart::Imaginary));
    }

    void writeFields(const kaArray* record, int depth) {
        const std::size_t fields = kaGetNumberOfFields(record);
        out_.writeCount(fields);
        for (const std::string& name : kaGetFieldNames(record)) out_.writeText(name);
        for (std::size_t i = 0; i < fields * kaGetNumberOfElements(record); ++i) {
            writeMember(kaGetFieldByNumber(record, i / fields, i % fields), depth + 1);
        }
    }

    void writeState(const kaArray* value, int depth) {
        const ArrayPtr state = objectHooks().save ? objectHooks().save(value) : nullptr;
        if (!state) throw Refused();
        // This reference is held while writeFields may add further entries. That works because
        // unordered_map keeps references to its elements valid through a rehash; a container that
        // moves them would not do.
        Visit& visit = visits_[sharedPartOf(value)];
        visit.value.reset(kaCreateSharedDataCopy(value));
        writeFields(state, depth);
        // Numbered after its members, as in the decoder: if A holds B, B gets 0 and A gets 1.
        visit.number = finished_++;
    }

    void writeMember(const kaArray* member, int depth) {
        if (!member) return writeTag(MemberTag::Unset);
        // For an ordinary array this looks up null and finds nothing, since entries are made for
        // objects and handles.
        if (const auto visit = visits_.find(sharedPartOf(member)); visit != visits_.end()) {
            if (!visit->second.number) throw Refused();  // It holds itself.
            writeTag(MemberTag::Repeat);
            return out_.writeCount(*visit->second.number);
        }
        const wkdShape shape = wkdShapeOf(member);
        if (hasIdentity(shape.classId)) {
            writeTag(MemberTag::Shared);
            writeIdentity(member);
        } else {
            writeTag(MemberTag::Value);
        }
        writeShape(out_, shape);
        writeContents(member, depth);
    }

    void writeTag(MemberTag tag) { out_.writeByte(static_cast<std::uint8_t>(tag)); }

    void writeIdentity(const kaArray* value) {
        const Identity identity = saved_.identityOf(value);
        out_.writeCount(identity.save);
        out_.writeCount(identity.number);
    }

    BlockWriter& out_;
    SavedObjects& saved_;
    std::unordered_map<const void*, Visit> visits_;
    std::size_t finished_ = 0;
};

}  // namespace

Identity SavedObjects::identityOf(const kaArray* value) {
    const auto [entry, added] = numbers_.try_emplace(sharedPartOf(value));
    // The size already includes the new entry, so the first object gets number 0.
    if (added) entry->second = {ArrayPtr(kaCreateSharedDataCopy(value)), numbers_.size() - 1};
    return {save_, entry->second.number};
}

void writeContents(BlockWriter& out, const kaArray* value, SavedObjects& saved) {
    Encoder(out, saved).writeVariable(value);
}

}  // namespace korvex::wkd
