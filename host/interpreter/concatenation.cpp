#include "interpreter/concatenation.h"

#include <algorithm>

#include "korvex/interpreter.h"

#include "interpreter/sparse.h"

namespace korvex::interpreter {
namespace {

/// Cells take in anything; characters win over numbers, and logical stays only among its kind.
/// Numbers join in the class that arithmetic on them gives, which two integer classes have not.
ClassId joinedClass(Pieces pieces) {
    if (std::ranges::any_of(pieces, kaIsCell)) return ClassId::Cell;
    const bool hasText = std::ranges::any_of(pieces, kaIsChar);
    ClassId joined = ClassId::Unknown;
    for (const kaArray* piece : pieces) {
        if (isEmptyMatrix(piece)) continue;
        checkCanFormArray(piece);
        const ClassId id = kaGetClassID(piece);
        if (joined == ClassId::Unknown || joined == id) {
            joined = id;
        } else if (!isPlainClass(joined) || !isPlainClass(id)) {
            kaErrMsgIdAndTxt("KORVEX:classMismatch", "Cannot join class %s with class %s.",
                             kaClassIdToName(joined), kaClassIdToName(id));
        } else {
            joined = hasText ? ClassId::Char : combinedClass(joined, id, "Joining");
        }
    }
    return joined == ClassId::Unknown ? ClassId::Double : joined;
}

Value converted(const kaArray* piece, ClassId id, const Values& earlier) {
    if (id == ClassId::Struct && !earlier.empty()) return withFieldsOf(earlier[0], piece);
    if (kaGetClassID(piece) == id) return Value::view(piece);
    if (id != ClassId::Cell) return ArrayPtr(kaMustBe(piece, id));
    const std::size_t size = kaIsEmpty(piece) ? 0 : 1;
    ArrayPtr cell(kaCreateCellMatrix(size, size));
    if (size > 0) kaSetCell(cell.get(), 0, kaCreateSharedDataCopy(piece));
    return cell;
}

bool agreeAcross(std::size_t axis, Dimensions a, Dimensions b) {
    for (std::size_t d = 0; d < std::max(a.size(), b.size()); ++d) {
        if (d != axis && sizeAlong(a, d) != sizeAlong(b, d)) return false;
    }
    return true;
}

/// An empty piece that does not fit the others is left out.
Shape joinedShape(std::size_t axis, const Values& pieces) {
    auto model = std::ranges::find_if_not(pieces, kaIsEmpty);
    if (model == pieces.end()) {
        model = std::ranges::max_element(
            pieces, {}, [](const kaArray* piece) { return kaGetM(piece) + kaGetN(piece) > 0; });
    }
    const Dimensions across = kaGetDimensions(*model);
    Shape shape = shapeOf(*model);
    shape.resize(std::max(shape.size(), axis + 1), 1);
    shape[axis] = 0;
    for (const kaArray* piece : pieces) {
        const Dimensions dims = kaGetDimensions(piece);
        if (agreeAcross(axis, across, dims)) {
            shape[axis] += sizeAlong(dims, axis);
            if (shape[axis] > kaGetMaxNumberOfElements()) kaErrMsg(HostMessage::OutOfMemory);
        } else if (!kaIsEmpty(piece)) {
            kaErrMsgIdAndTxt("KORVEX:sizeMismatch",
                             "Cannot join the sizes %s and %s along dimension %zu.",
                             sizeText(across).c_str(), sizeText(dims).c_str(), axis + 1);
        }
    }
    return shape;
}

}  // namespace

ArrayPtr concatenate(std::size_t axis, Pieces pieces) {
    if (pieces.size() == 1) return Value::share(pieces[0]);
    const ClassId id = joinedClass(pieces);
    Values parts;
    for (const kaArray* piece : pieces) {
        if (!isEmptyMatrix(piece)) parts.push_back(converted(piece, id, parts));
    }
    if (parts.empty()) return Value::share(kaEmptyDouble());

    const Shape shape = joinedShape(axis, parts);
    const bool isSparse = std::ranges::any_of(parts, kaIsSparse);
    ArrayPtr result(isSparse ? nullptr : kaCreateArrayLike(parts[0], shape));
    Entries entries;

    // The result is a series of slabs, and each piece gives one block to every slab.
    const std::size_t slabCount = productOf(std::span(shape).subspan(axis + 1));
    const std::size_t slabSize = productOf(std::span(shape).first(axis + 1));
    std::size_t offset = 0;
    for (const kaArray* part : parts) {
        if (kaIsEmpty(part)) continue;
        const std::size_t blockSize = kaGetNumberOfElements(part) / slabCount;
        if (isSparse) {
            for (const auto& [i, value] : entriesOf(part)) {
                entries.push_back({i / blockSize * slabSize + offset + i % blockSize, value});
            }
        } else {
            for (std::size_t slab = 0; slab < slabCount; ++slab) {
                kaCopyElements(result.get(), slab * slabSize + offset, part, slab * blockSize,
                               blockSize);
            }
        }
        offset += blockSize;
    }
    return isSparse ? createSparse(shape, id, std::move(entries)) : std::move(result);
}

Value joinValues(std::size_t axis, Values values) {
    if (values.size() == 1) return std::move(values[0]);
    ArgumentList pieces(values);
    if (std::ranges::none_of(values, kaIsObject) || std::ranges::any_of(values, kaIsCell)) {
        return concatenate(axis, pieces);
    }
    return inCallForValue(axis == Axis::vertical ? "vertcat" : "horzcat", pieces);
}

bool prepareToAppend(std::size_t axis, Values& pieces) {
    const kaArray* first = pieces[0];
    if ((!kaIsPlain(first) && !kaIsContainer(first)) || isEmptyMatrix(first)) return false;
    if (axis == Axis::vertical && kaGetN(first) != 1) return false;
    if (!kaIsCell(first) && std::ranges::any_of(pieces, kaIsObject)) return false;
    const ClassId id = kaGetClassID(first);
    if (joinedClass(ArgumentList(pieces)) != id) return false;

    pieces.erase(std::remove_if(pieces.begin(), pieces.end(), isEmptyMatrix), pieces.end());
    for (Value& piece : pieces) {
        if (kaGetClassID(piece) != id) piece = converted(piece, id, pieces);
    }
    return std::ranges::all_of(pieces, [&](const kaArray* piece) {
        return !kaIsSparse(piece) && kaGetNumberOfDimensions(piece) == 2 &&
               agreeAcross(axis, kaGetDimensions(first), kaGetDimensions(piece)) &&
               (!kaIsStruct(piece) || kaGetFieldNames(piece) == kaGetFieldNames(first));
    });
}

void append(kaArray* array, std::size_t axis, Pieces others) {
    std::size_t end = kaGetNumberOfElements(array);
    std::size_t shape[] = {kaGetM(array), kaGetN(array)};
    for (const kaArray* piece : others) shape[axis] += kaGetDimensions(piece)[axis];
    kaSetDimensions(array, shape);
    for (const kaArray* piece : others) {
        kaCopyElements(array, end, piece, 0, kaGetNumberOfElements(piece));
        end += kaGetNumberOfElements(piece);
    }
}

}  // namespace korvex::interpreter
