// Writing parts of values.
#include "interpreter/arrays.h"
#include "interpreter/frame.h"
#include "interpreter/indexing.h"
#include "interpreter/objects.h"
#include "interpreter/sparse.h"
#include "interpreter/subscripts.h"

namespace korvex::interpreter {
namespace {

/// The array that is written to: the caller's own, until another has to take its place.
class Target {
public:
    explicit Target(kaArray* array) : array_(array) {}

    operator kaArray*() const { return array_; }
    /// Nothing, or [], becomes whatever the assignment calls for.
    bool isBlank() const { return !array_ || isEmptyMatrix(array_); }

    // Reads the pointer before the move empties `array`. An earlier replacement is freed here, so
    // pointers into it must not be used afterwards.
    void replace(ArrayPtr array) {
        array_ = array.get();
        replacement_ = std::move(array);
    }

    void growTo(const Shape& shape) {
        if (ArrayPtr larger = grow(array_, shape)) replace(std::move(larger));
    }

    // Null when the target never had to be replaced: the change was then made in place and the
    // caller has nothing to store. Otherwise the caller must put the result where the old array
    // was.
    ArrayPtr finish() && { return std::move(replacement_); }

private:
    kaArray* array_;
    ArrayPtr replacement_;
};

/// The one element that a level names, which may lie beyond the array.
class Element {
public:
    // Tries the quick lookup first, then lets selectToWrite place an element beyond the array. For
    // a 1x2 array and the subscript 5, position_ becomes 4 and shape_ 1x5.
    Element(const kaArray* array, const Values& subscripts) {
        if (const auto existing = existingPosition(array, subscripts)) {
            position_ = *existing;
            return;
        }
        const Selection selection = selectToWrite(array, subscripts, {1, 1});
        if (selection.positions.size() != 1) {
            kaErrMsgIdAndTxt("KORVEX:notOneValue", "The target names %zu elements instead of one.",
                             selection.positions.size());
        }
        position_ = selection.positions[0];
        if (productOf(selection.shape) > kaGetNumberOfElements(array)) shape_ = selection.shape;
    }

    // Tells how the array was at construction; the answer stays the same after create has grown
    // it.
    bool exists() const { return shape_.empty(); }
    std::size_t position() const { return position_; }

    void create(Target& target) const {
        if (!exists()) target.growTo(shape_);
    }

private:
    std::size_t position_;
    Shape shape_;  ///< That the array must grow to.
};

ArrayPtr assignCell(Target target, Path path, ArrayPtr value) {
    if (target.isBlank()) target.replace(ArrayPtr(kaCreateCellMatrix(0, 0)));
    if (!kaIsCell(target)) failIndexing(target, path[0]);
    const Element element(target, path[0].subscripts);
    if (path.size() > 1) {
        // An element yet to come has no inner array, so the rest of the path starts from null and
        // builds a new one.
        kaArray* inner = element.exists() ? kaGetWritableCell(target, element.position()) : nullptr;
        value = assign(inner, path.subspan(1), std::move(value));
        // Null means that the inner array was changed in place, so this level has nothing to store
        // either.
        if (!value) return nullptr;
    }
    // Growth waits for the inner assignment, so an error there does not leave the array larger. It
    // must come before the store, as the position belongs to the new shape.
    element.create(target);
    kaSetCell(target, element.position(), value.release());
    return std::move(target).finish();
}

/// `s.f...`, where there are no subscripts, or `s(i).f...`. The path begins at the field.
ArrayPtr assignField(Target target, const Values& subscripts, Path path, ArrayPtr value) {
    const std::string& name = path[0].field;
    if (target.isBlank()) {
        // Without subscripts, `s.f = v` needs one struct to hold the field. With them the struct
        // starts at 0x0 and Element works out its size, so `s(3).f = v` gives 1x3.
        const std::size_t size = subscripts.empty() ? 1 : 0;
        target.replace(ArrayPtr(kaCreateStructMatrix(size, size, {})));
    }
    if (!kaIsStruct(target)) failIndexing(target, path[0]);
    if (subscripts.empty() && !kaIsScalar(target)) {
        kaErrMsgIdAndTxt("KORVEX:notOneValue",
                         "The struct has %zu elements: say which one's field '%s' to set.",
                         kaGetNumberOfElements(target), name.c_str());
    }
    const Element element(target, subscripts);
    const auto field = kaGetFieldNumber(target, name);
    // A new name is checked before the struct is touched; the field itself is added further down,
    // once the inner assignment has succeeded.
    if (!field) checkFieldName(name);
    if (path.size() > 1) {
        kaArray* inner = field && element.exists()
                             ? kaGetWritableField(target, element.position(), *field)
                             : nullptr;
        value = assign(inner, path.subspan(1), std::move(value));
        if (!value) return nullptr;
    }
    element.create(target);
    const std::size_t number = field ? *field : kaAddFieldToStruct(target, name);
    kaSetFieldByNumber(target, element.position(), number, value.release());
    return std::move(target).finish();
}

/// Brings the target and the value to one class, in which numbers win over characters.
void unifyClasses(Target& target, ArrayPtr& value) {
    const ClassId from = kaGetClassID(value);
    const ClassId to = kaGetClassID(target);
    if (from == ClassId::Struct && to == from) {
        value = withFieldsOf(target, value);
    } else if (isPlainClass(from) && isPlainClass(to) && from != to) {
        const bool bothNonNumeric = !isNumericClass(from) && !isNumericClass(to);
        const ClassId common = bothNonNumeric ? ClassId::Char : arithmeticClass(to, from);
        if (from != common) value.reset(kaMustBe(value, common));
        // The whole target is converted, not just the elements written to, and so becomes a
        // replacement that the caller must store.
        if (to != common) target.replace(ArrayPtr(kaMustBe(target, common)));
    } else if (from != to) {
        kaErrMsgIdAndTxt("KORVEX:classMismatch", "An array of class %s cannot hold class %s.",
                         kaGetClassName(target).c_str(), kaGetClassName(value).c_str());
    }
}

ArrayPtr assignElements(Target target, const Values& subscripts, ArrayPtr value) {
    checkCanFormArray(value);
    // A blank target takes the value's class instead of being unified with it, so characters
    // written to [] stay characters. A struct with neither elements nor fields is treated alike.
    if (target.isBlank() ||
        (kaIsStruct(target) && kaIsEmpty(target) && kaGetNumberOfFields(target) == 0)) {
        target.replace(kaIsSparse(value) ? ArrayPtr(kaCreateSparse(0, 0, 0, kaGetClassID(value)))
                                         : ArrayPtr(kaCreateArrayLike(value, {0, 0})));
    }
    // Comes after the target is chosen, since a full copy no longer tells that the value was
    // sparse.
    if (kaIsSparse(value)) value.reset(kaCreateFullCopy(value));
    // A real value may overwrite the last nonzero imaginary part, which the array can then drop at
    // the end. This is read early because unifyClasses may replace both arrays.
    const bool narrows = kaIsComplex(target) && !kaIsComplex(value);

    const auto position = kaIsScalar(value) ? existingPosition(target, subscripts) : std::nullopt;
    if (position && !kaIsSparse(target)) {
        unifyClasses(target, value);
        kaCopyElements(target, *position, value, 0);
    } else {
        // Sizes are checked before classes, and both before the target grows, so a misfit raises
        // its error while the target is unchanged. Growth precedes scatter because the positions
        // count in the grown shape.
        const Selection selection = selectToWrite(target, subscripts, kaGetDimensions(value));
        unifyClasses(target, value);
        if (kaIsSparse(target)) return scatterSparse(target, selection, value);
        target.growTo(selection.shape);
        scatter(target, selection.positions, value);
    }
    if (narrows) kaFreeImagIfZero(target);
    return std::move(target).finish();
}

/// Where a cell array or struct keeps one of its arrays.
struct Place {
    std::size_t element;
    std::optional<std::size_t> field;
};

/// Takes `{i}`, `.f` or `(i).f` off the path, if the array has that place.
std::optional<Place> takePlace(const kaArray* array, Path& path) {
    const auto element = existingPosition(array, path[0].subscripts);
    if (path[0].kind == NodeKind::Parens && path.size() > 1) {
        path = path.subspan(1);
        if (path[0].kind != NodeKind::Field) return std::nullopt;
    }
    const Level& level = path[0];
    path = path.subspan(1);
    if (!element) return std::nullopt;
    if (level.kind == NodeKind::Braces && kaIsCell(array)) return Place{*element, std::nullopt};
    // A final `(i)` ends here, being neither Braces nor Field. The path has been shortened even
    // when nothing is returned.
    if (level.kind != NodeKind::Field || !kaIsStruct(array)) return std::nullopt;
    const auto field = kaGetFieldNumber(array, level.field);
    return field ? std::optional(Place{*element, field}) : std::nullopt;
}

}  // namespace

// Null if a level is missing, or if a place on the way holds nothing. An empty path gives the
// array itself.
const kaArray* storedAt(const kaArray* array, Path path) {
    while (array && !path.empty()) {
        const auto place = takePlace(array, path);
        if (!place) return nullptr;
        array = place->field ? kaGetFieldByNumber(array, place->element, *place->field)
                             : kaGetCell(array, place->element);
    }
    return array;
}

// The path must lead to places that exist, which storedAt can find out beforehand: value() throws
// where takePlace finds none.
kaArray* writableAt(kaArray* array, Path path) {
    while (!path.empty()) {
        const Place place = takePlace(array, path).value();
        array = place.field ? kaGetWritableField(array, place.element, *place.field)
                            : kaGetWritableCell(array, place.element);
    }
    return array;
}

// Handles one level of the path, which must not be empty; assignCell and assignField call back
// with the rest. For `s(2).f{3} = v`, assignField gets (2) and the path from f, then calls this
// with {3} and the field's array, which goes to assignCell.
ArrayPtr assign(kaArray* target, Path path, ArrayPtr value) {
    checkStackRoom();
    if (target && kaIsObject(target)) return assignToObject(target, path, std::move(value));
    const Level& level = path[0];
    if (level.kind == NodeKind::Braces) return assignCell(Target(target), path, std::move(value));
    if (level.kind == NodeKind::Field) {
        return assignField(Target(target), {}, path, std::move(value));
    }
    if (path.size() == 1) return assignElements(Target(target), level.subscripts, std::move(value));
    if (path[1].kind != NodeKind::Field) {
        kaSimpleErrMsgIdAndTxt("KORVEX:badIndexing",
                               "In the target of an assignment, only a field can follow '()'.");
    }
    return assignField(Target(target), level.subscripts, path.subspan(1), std::move(value));
}

}  // namespace korvex::interpreter
