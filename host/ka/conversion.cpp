// Conversions between the plain classes.
#include <algorithm>

#include "ka/array.h"

namespace {

/// Why the array has no conversion to `id`; null when it has one.
const char* obstacle(const kaArray* array, ClassId id) {
    if (array->id == id) return nullptr;
    if (!isPlainClass(array->id) || !isPlainClass(id)) return "";
    if (array->complex && !isNumericClass(id)) return ": it is complex";
    if (id == ClassId::Logical && kaHoldsNaN(array)) return ": it holds a NaN";
    return nullptr;
}

void convertPart(kaArray* target, const kaArray* source, ComplexPart part) {
    kaConvertBufferToType(kaGetWritableData(target, target->id, part).data(), target->id,
                          kaGetData(source, source->id, part).data(), source->id, source->stored);
}

kaArray* convert(const kaArray* array, ClassId id) {
    if (array->id == id) return kaCreateSharedDataCopy(array);
    if (array->sparse && id != ClassId::Double && id != ClassId::Logical) {
        return convert(ArrayPtr(kaCreateFullCopy(array)), id);
    }

    ArrayPtr owner = korvex::ka::createHeader(id, kaGetDimensions(array));
    kaArray* converted = owner.get();
    converted->complex = array->complex;
    converted->allocate(array->stored, korvex::ka::Fill::None);
    if (array->sparse) {
        converted->sparse = true;
        converted->ensureExtras().rowIndices = array->extras->rowIndices;
        converted->extras->columnStarts = array->extras->columnStarts;
    }
    convertPart(converted, array, ComplexPart::Real);
    if (array->complex) convertPart(converted, array, ComplexPart::Imaginary);
    return owner.release();
}

[[noreturn]] void raiseBadComplexPart(const char* problem) {
    kaErrMsgIdAndTxt("KORVEX:complex:invalidInput", "The real and imaginary parts must %s.",
                     problem);
}

/// An integer class wins over single, and single over double.
ClassId commonClass(ClassId a, ClassId b) {
    if (isIntegerClass(a) && isIntegerClass(b) && a != b) {
        raiseBadComplexPart("not be of two different integer classes");
    }
    return isIntegerClass(a) || (a == ClassId::Single && !isIntegerClass(b)) ? a : b;
}

void fillPart(kaArray* target, ComplexPart part, const kaArray* values) {
    const ArrayPtr full(kaCreateFullCopy(ArrayPtr(convert(values, target->id))));
    visitElementType(target->id, [&]<class T>(T) {
        const auto from = kaElements<T>(full);
        const auto to = kaWritableElements<T>(target, part);
        if (from.size() == 1) {
            std::ranges::fill(to, from[0]);
        } else {
            std::ranges::copy(from, to.begin());
        }
    });
}

}  // namespace

void kaConvertBufferToType(void* target, ClassId targetId, const void* source, ClassId sourceId,
                           std::size_t count) {
    visitElementType(targetId, [=]<class To>(To) {
        visitElementType(sourceId, [=]<class From>(From) {
            const auto* from = static_cast<const From*>(source);
            std::transform(from, from + count, static_cast<To*>(target),
                           [](From value) { return convertElement<To>(value); });
        });
    });
}

bool kaHoldsNaN(const kaArray* array) {
    const auto holdsNaN = [array](ComplexPart part) {
        return visitElementType(array->id, [=]<class T>(T) {
            return std::ranges::any_of(kaElements<T>(array, part), [](T x) { return x != x; });
        });
    };
    if (!isFloatClass(array->id)) return false;
    return holdsNaN(ComplexPart::Real) || (array->complex && holdsNaN(ComplexPart::Imaginary));
}

kaArray* kaCreateConvertedCopy(const kaArray* array, ClassId id) {
    return obstacle(array, id) ? nullptr : convert(array, id);
}

kaArray* kaMustBe(const kaArray* array, ClassId id) {
    if (const char* reason = obstacle(array, id)) {
        kaErrMsgIdAndTxt("KORVEX:invalidConversion", "A value of class %s cannot become %s%s.",
                         kaGetClassName(array).c_str(), kaClassIdToName(id), reason);
    }
    return convert(array, id);
}

kaArray* kaMustBeComplex(const kaArray* real, const kaArray* imaginary) {
    if (!kaIsNumeric(real) || (imaginary && !kaIsNumeric(imaginary))) {
        raiseBadComplexPart("be numeric");
    }
    if (!imaginary) {
        ArrayPtr result(kaCreateSharedDataCopy(real));
        kaMakeComplex(result.get());
        return result.release();
    }
    if (real->complex || imaginary->complex) raiseBadComplexPart("be real");
    if (!kaIsScalar(real) && !kaIsScalar(imaginary) && !kaHaveSameDimensions(real, imaginary)) {
        raiseBadComplexPart("have the same size, unless one is a scalar");
    }

    ArrayPtr result(kaCreateUninitNumericArray(kaGetDimensions(kaIsScalar(real) ? imaginary : real),
                                               commonClass(real->id, imaginary->id),
                                               Complexity::Complex));
    fillPart(result.get(), ComplexPart::Real, real);
    fillPart(result.get(), ComplexPart::Imaginary, imaginary);
    const bool staysSparse = real->sparse && imaginary->sparse;
    return staysSparse ? kaCreateSparseCopy(result) : result.release();
}
