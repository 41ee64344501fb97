// The class, shape and size of an array.
#include <algorithm>
#include <unordered_map>

#include "ka/array.h"

namespace {

struct ClassName {
    ClassId id;
    const char* name;
};

constexpr ClassName classNames[] = {
    {ClassId::Double, "double"},
    {ClassId::Char, "char"},
    {ClassId::Logical, "logical"},
    {ClassId::Cell, "cell"},
    {ClassId::Struct, "struct"},
    {ClassId::Single, "single"},
    {ClassId::Int8, "int8"},
    {ClassId::Uint8, "uint8"},
    {ClassId::Int16, "int16"},
    {ClassId::Uint16, "uint16"},
    {ClassId::Int32, "int32"},
    {ClassId::Uint32, "uint32"},
    {ClassId::Int64, "int64"},
    {ClassId::Uint64, "uint64"},
    {ClassId::FunctionHandle, "function_handle"},
};

/// The bytes of the array's own data, without the arrays in it.
std::size_t ownBytes(const kaArray* array) {
    std::size_t bytes = array->byteCount() * (array->complex ? 2 : 1);
    if (array->sparse) bytes += kaGetIr(array).size_bytes() + kaGetJc(array).size_bytes();
    return bytes;
}

std::size_t saturatingSum(std::size_t a, std::size_t b) {
    return a + std::min(b, std::numeric_limits<std::size_t>::max() - a);
}

}  // namespace

void korvex::ka::raiseWrongKind(const kaArray* array, const char* wanted) {
    kaErrMsgIdAndTxt("KORVEX:wrongKindOfValue", "Expected %s, but the value is %s%s%s%s.", wanted,
                     array->count == 0 ? "an empty " : "of class ", array->sparse ? "sparse " : "",
                     array->complex ? "complex " : "", kaGetClassName(array).c_str());
}

void korvex::ka::checkRange(const kaArray* array, std::size_t first, std::size_t count) {
    if (first > array->count || count > array->count - first) kaErrMsg(HostMessage::OutOfRange);
}

ClassId kaGetClassID(const kaArray* array) noexcept {
    return array->id;
}

std::string kaGetClassName(const kaArray* array) {
    return kaIsObject(array) ? kaGetObject(array).className() : kaClassIdToName(array->id);
}

const char* kaClassIdToName(ClassId id) noexcept {
    if (id == ClassId::Object) return "object";
    const auto* row = std::ranges::find(classNames, id, &ClassName::id);
    return row == std::end(classNames) ? "unknown" : row->name;
}

ClassId kaClassIdFromName(std::string_view name) noexcept {
    const auto* row = std::ranges::find(classNames, name, &ClassName::name);
    return row == std::end(classNames) ? ClassId::Unknown : row->id;
}

bool kaIsA(const kaArray* array, std::string_view name) {
    if (kaIsObject(array)) return kaGetObject(array).isA(name);
    if (name == "numeric") return isNumericClass(array->id);
    if (name == "float") return isFloatClass(array->id);
    if (name == "integer") return isIntegerClass(array->id);
    return name == kaClassIdToName(array->id);
}

bool kaIsComplex(const kaArray* array) noexcept {
    return array->complex;
}

bool kaIsSparse(const kaArray* array) noexcept {
    return array->sparse;
}

Dimensions kaGetDimensions(const kaArray* array) noexcept {
    if (array->extras && !array->extras->dimensions.empty()) return array->extras->dimensions;
    return array->matrix;
}

std::size_t kaGetNumberOfDimensions(const kaArray* array) noexcept {
    return kaGetDimensions(array).size();
}

std::size_t kaGetNumberOfElements(const kaArray* array) noexcept {
    return array->count;
}

std::size_t kaGetM(const kaArray* array) noexcept {
    return array->matrix[0];
}

std::size_t kaGetN(const kaArray* array) noexcept {
    return array->matrix[1];
}

bool kaIsVector2D(const kaArray* array) noexcept {
    return kaGetNumberOfDimensions(array) == 2 && (kaGetM(array) == 1 || kaGetN(array) == 1);
}

bool kaIsCharVector(const kaArray* array) noexcept {
    return kaIsChar(array) && kaGetNumberOfDimensions(array) == 2 &&
           (kaGetM(array) == 1 || kaGetM(array) + kaGetN(array) == 0);
}

bool kaHaveSameDimensions(const kaArray* a, const kaArray* b) noexcept {
    return std::ranges::equal(kaGetDimensions(a), kaGetDimensions(b));
}

std::optional<std::size_t> kaGetNumberOfBytes(const kaArray* array) {
    if (kaIsObject(array)) return std::nullopt;

    // Nesting may be deep, so the walk keeps its own stack; and `c = {c, c}` doubles the size
    // without any new data, so the sum of a shared block is only worked out once.
    struct Visit {
        const kaArray* array;
        std::size_t next;
        std::size_t bytes;
    };
    std::vector<Visit> path{{array, 0, ownBytes(array)}};
    std::unordered_map<const std::byte*, std::size_t> known;
    for (;;) {
        Visit& top = path.back();
        if (top.array->holdsArrays() && top.next < top.array->stored) {
            const kaArray* element = kaOrEmpty(top.array->slots()[top.next++]);
            if (!element->holdsArrays()) {
                top.bytes = saturatingSum(top.bytes, ownBytes(element));
            } else if (const auto sum = known.find(element->data()); sum != known.end()) {
                top.bytes = saturatingSum(top.bytes, sum->second);
            } else {
                path.push_back({element, 0, ownBytes(element)});
            }
            continue;
        }
        const Visit done = top;
        path.pop_back();
        if (path.empty()) return done.bytes;
        if (done.array->real.isShared()) known.emplace(done.array->data(), done.bytes);
        path.back().bytes = saturatingSum(path.back().bytes, done.bytes);
    }
}
