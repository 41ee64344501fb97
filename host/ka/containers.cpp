// Cells and structs. A struct stores the fields of each element side by side.
#include <algorithm>
#include <unordered_map>

#include "ka/array.h"

using namespace korvex::ka;

namespace {

/// The names of a struct's fields, which its copies share.
class FieldTable {
public:
    explicit FieldTable(std::vector<std::string> names) : names_(std::move(names)) {
        indexNewNames();
    }

    const std::vector<std::string>& names() const { return names_; }

    std::optional<std::size_t> find(std::string_view name) const {
        if (!index_.empty()) {
            const auto entry = index_.find(name);
            return entry == index_.end() ? std::nullopt : std::optional(entry->second);
        }
        const auto found = std::ranges::find(names_, name);
        if (found == names_.end()) return std::nullopt;
        return static_cast<std::size_t>(found - names_.begin());
    }

    void add(std::string_view name) {
        names_.emplace_back(name);
        indexNewNames();
    }

private:
    struct Hash : std::hash<std::string_view> {
        using is_transparent = void;
    };

    /// A few names are quicker to search than to hash.
    void indexNewNames() {
        constexpr std::size_t fewNames = 16;
        if (names_.size() <= fewNames) return;
        for (std::size_t i = index_.size(); i < names_.size(); ++i) index_.emplace(names_[i], i);
    }

    std::vector<std::string> names_;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
};

FieldTable& fieldsOf(const kaArray* record) {
    if (record->id != ClassId::Struct) raiseWrongKind(record, "a struct");
    return *static_cast<FieldTable*>(record->attachment.get());
}

std::size_t cellSlot(const kaArray* cell, std::size_t index) {
    if (index >= kaGetCells(cell).size()) kaErrMsg(HostMessage::OutOfRange);
    return index;
}

std::size_t fieldSlot(const kaArray* record, std::size_t index, std::size_t field) {
    const std::size_t fields = fieldsOf(record).names().size();
    if (index >= record->count || field >= fields) kaErrMsg(HostMessage::OutOfRange);
    return index * fields + field;
}

kaArray*& writableSlot(kaArray* container, std::size_t slot) {
    if (container->real.isShared()) container->makeWritable(0);
    return container->slots()[slot];
}

void store(kaArray* container, std::size_t slot, ArrayPtr value) {
    kaArray*& place = writableSlot(container, slot);
    kaArray* stored = value.release();
    if (stored) {
        stored->unlink();
        stored->variableKind = VariableKind::Local;
    }
    kaDestroyArray(std::exchange(place, stored));
}

}  // namespace

kaArray* kaCreateCellArray(Dimensions dims) {
    ArrayPtr cell = createHeader(ClassId::Cell, dims);
    cell.get()->allocate(cell.get()->count, Fill::Zeros);
    return cell.release();
}

kaArray* kaCreateCellMatrix(std::size_t rows, std::size_t columns) {
    return kaCreateCellArray({rows, columns});
}

kaArray* kaCreateStructArray(Dimensions dims, std::vector<std::string> fieldNames) {
    ArrayPtr record = createHeader(ClassId::Struct, dims);
    record.get()->allocate(utCheckedProduct(record.get()->count, fieldNames.size()), Fill::Zeros);
    record.get()->attachment = std::make_shared<FieldTable>(std::move(fieldNames));
    return record.release();
}

kaArray* kaCreateStructMatrix(std::size_t rows, std::size_t columns,
                              std::vector<std::string> fieldNames) {
    return kaCreateStructArray({rows, columns}, std::move(fieldNames));
}

std::span<const kaArray* const> kaGetCells(const kaArray* cell) {
    if (cell->id != ClassId::Cell) raiseWrongKind(cell, "a cell array");
    return cell->slots();
}

const kaArray* kaGetCell(const kaArray* cell, std::size_t index) {
    return cell->slots()[cellSlot(cell, index)];
}

void kaSetCell(kaArray* cell, std::size_t index, kaArray* value) {
    ArrayPtr owned(value);
    store(cell, cellSlot(cell, index), std::move(owned));
}

kaArray* kaGetWritableCell(kaArray* cell, std::size_t index) {
    return writableSlot(cell, cellSlot(cell, index));
}

const std::vector<std::string>& kaGetFieldNames(const kaArray* record) {
    return fieldsOf(record).names();
}

std::optional<std::size_t> kaGetFieldNumber(const kaArray* record, std::string_view name) {
    return kaIsStruct(record) ? fieldsOf(record).find(name) : std::nullopt;
}

std::size_t kaAddFieldToStruct(kaArray* record, std::string_view name) {
    if (const auto field = fieldsOf(record).find(name)) return *field;

    const std::size_t oldFields = kaGetNumberOfFields(record);
    const std::size_t stored = utCheckedProduct(record->count, oldFields + 1);
    record->makeWritable(stored);
    if (record->attachment.use_count() > 1) {
        record->attachment = std::make_shared<FieldTable>(fieldsOf(record));
    }
    fieldsOf(record).add(name);
    record->stored = stored;

    // From the back, each element moves up to make room for its new field. The first stays.
    for (std::size_t element = record->count; element-- > 0;) {
        const auto from = record->slots().subspan(element * oldFields, oldFields);
        kaArray*& newField = record->slots()[element * (oldFields + 1) + oldFields];
        if (element > 0) std::copy_backward(from.begin(), from.end(), &newField);
        newField = nullptr;
    }
    return oldFields;
}

const kaArray* kaGetFieldByNumber(const kaArray* record, std::size_t index, std::size_t field) {
    return record->slots()[fieldSlot(record, index, field)];
}

void kaSetFieldByNumber(kaArray* record, std::size_t index, std::size_t field, kaArray* value) {
    ArrayPtr owned(value);
    store(record, fieldSlot(record, index, field), std::move(owned));
}

kaArray* kaGetWritableField(kaArray* record, std::size_t index, std::size_t field) {
    return writableSlot(record, fieldSlot(record, index, field));
}

const kaArray* kaGetField(const kaArray* record, std::size_t index, std::string_view name) {
    const auto field = kaGetFieldNumber(record, name);
    return field ? kaGetFieldByNumber(record, index, *field) : nullptr;
}

void kaSetField(kaArray* record, std::size_t index, std::string_view name, kaArray* value) {
    ArrayPtr owned(value);
    checkRange(record, index, 1);
    const std::size_t field = kaAddFieldToStruct(record, name);
    store(record, fieldSlot(record, index, field), std::move(owned));
}
