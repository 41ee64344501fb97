// The object that an array holds, read without a call, for the paths that every method call takes.
#pragma once

#include <typeinfo>

#include "korvex/oxs.h"

#include "ka/array.h"

namespace korvex::oxs {

/// As `omGetObject`.
inline const ::oxs::COSObject* objectIn(const kaArray* array) noexcept {
    if (array->id != ClassId::Object) return nullptr;
    const auto& object = *static_cast<const kaObject*>(array->attachment.get());
    return typeid(object) == typeid(::oxs::COSObject)
               ? static_cast<const ::oxs::COSObject*>(&object)
               : nullptr;
}

}  // namespace korvex::oxs
