// Calls of methods and constructors, and the setting of properties, for the layers above.
#pragma once

#include <string_view>

#include "korvex/oxs.h"

namespace korvex::oxs {

using ::oxs::COSClass;
using ::oxs::COSMethods;
using ::oxs::InputSlots;

/// Whether a call with these arguments, an object of `cls` among them, is meant for the methods.
bool receivesCall(const COSClass& cls, COSMethods methods, InputSlots arguments);

/// Calls the first of the methods that the arguments fit exactly, or else the first that they can
/// be converted for. As with a gateway call, the outputs belong to the running call; all `nlhs` of
/// them are set, or an error is raised.
void invokeMethod(const COSClass& cls, COSMethods methods, int nlhs, kaArray* plhs[],
                  InputSlots arguments);

/// Creates an object and calls one of its constructors, chosen in the same way.
ArrayPtr construct(const COSClass& cls, int nlhs, InputSlots arguments);

/// Sets a public property.
void setProperty(const kaArray* object, std::string_view name, const kaArray* value);

}  // namespace korvex::oxs
