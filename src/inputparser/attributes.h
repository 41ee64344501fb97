// The attributes that validateattributes can ask of a value.
#pragma once

#include <string_view>

#include "korvex/ka.h"

#include "frame/messages.h"

struct Attribute {
    std::string_view name;
    bool (*holdsFor)(const kaArray* value);
    const char* identifierSuffix;
    BuiltinsMessage phrase;  ///< Completes "Expected input to be ...".
};

/// The attribute of exactly that name, or null.
const Attribute* findAttribute(std::string_view name);
