// The names that the host binds to the slots of the library's table.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "korvex/elements.h"
#include "korvex/ka.h"

namespace korvex::dispatcher {

struct SlotName {
    std::size_t slot;
    std::string_view name;
};

// clang-format off
inline constexpr SlotName slotNames[] = {
    {0, "validateattributes"}, {1, "fopen"}, {2, "fclose"}, {3, "fread"}, {4, "fwrite"},
    {5, "fscanf"}, {6, "fprintf"}, {7, "sscanf"}, {8, "sprintf"}, {9, "sprintfc"}, {10, "fgets"},
    {11, "fseek"}, {12, "ftell"}, {13, "ferror"}, {14, "feof"}, {15, "textscan"}, {16, "!"},
    {17, "system"}, {18, "unix"}, {20, "help"}, {21, "type"}, {22, "dbtype"}, {23, "which"},
    {24, "klintplx"}, {25, "ktree"}, {26, "xktok"}, {27, "mkdir"}, {28, "rmdir"}, {29, "copyfile"},
    {30, "movefile"}, {31, "fileattrib"}, {32, "cd"}, {34, "delete"}, {35, "dir"}, {36, "exist"},
    {38, "lookfor"}, {39, "dircategories"}, {40, "format"}, {49, "disp"}, {59, "char"},
    {60, "isspace"}, {61, "isletter"}, {62, "upper"}, {63, "lower"}, {64, "strcmp"},
    {65, "strcmpi"}, {66, "strncmp"}, {67, "strncmpi"}, {68, "isstrprop"}, {69, "regexp"},
    {71, "regexpi"}, {73, "regexprep"}, {75, "regexptranslate"}, {77, "findstr"}, {78, "strfind"},
    {79, "strrep"}, {80, "deblank"}, {81, "strtrim"}, {82, "load"}, {83, "save"}, {84, "who"},
    {85, "whos"}, {86, "cellfun"}, {87, "arrayfun"}, {88, "clock"}, {89, "cputime"}, {90, "double"},
    {91, "single"}, {92, "uint8"}, {93, "uint16"}, {94, "uint32"}, {95, "uint64"}, {96, "int8"},
    {97, "int16"}, {98, "int32"}, {99, "int64"}, {100, "logical"}, {111, "cast"}, {113, "complex"},
    {114, "datenumka"}, {115, "datevecka"}, {116, "error"}, {117, "assert"}, {119, "rethrow"},
    {121, "str2func"}, {122, "feature"}, {123, "memory"}, {124, "plxext"}, {125, "getenv"},
    {126, "setenv"}, {127, "beep"}, {128, "ischar"}, {130, "tochar"}, {131, "string"},
    {132, "computer"}, {133, "isstudentedition"}, {134, "isglobal"}, {135, "lasterr"},
    {136, "lasterror"}, {137, "lastwarn"}, {138, "islogical"}, {139, "issparse"}, {140, "isreal"},
    {141, "rootdirectory"}, {142, "namelengthmax"}, {143, "recycle"}, {144, "translatetext"},
    {145, "iscell"}, {146, "isstruct"}, {147, "isfield"}, {148, "version"}, {149, "structfun"},
    {150, "tic"}, {151, "toc"}, {152, "native2unicode"}, {153, "unicode2native"}, {154, "warning"},
};
// clang-format on

/// These take the place of the name's slot in a call that asks for an output.
inline constexpr SlotName slotsWithOutput[] = {{118, "error"}};

struct SlotForClass {
    std::size_t slot;
    std::string_view name;
    ClassId firstArgument;  ///< Unknown for a call without arguments.
};

/// These take its place for one class. A name that stands only here serves no other class.
inline constexpr SlotForClass slotsByClass[] = {
    {41, "disp", ClassId::Cell},
    {42, "disp", ClassId::Char},
    {43, "disp", ClassId::Logical},
    {44, "disp", ClassId::FunctionHandle},
    {47, "disp", ClassId::Object},
    {48, "disp", ClassId::Struct},
    {112, "char", ClassId::FunctionHandle},
    {120, "functions", ClassId::FunctionHandle},
    {120, "functions", ClassId::Unknown},
};

/// Whether the name calls the library, for some argument class.
constexpr bool namesASlot(std::string_view name) {
    return std::ranges::find(slotNames, name, &SlotName::name) != std::end(slotNames) ||
           std::ranges::find(slotsByClass, name, &SlotForClass::name) != std::end(slotsByClass);
}

/// Whether every name is bound to a slot that the library's table has.
consteval bool slotsExist(const auto& names) {
    for (const auto& name : names) {
        if (name.slot >= KLFcnTable::slotCount) return false;
    }
    return true;
}
static_assert(slotsExist(slotNames) && slotsExist(slotsWithOutput) && slotsExist(slotsByClass));

}  // namespace korvex::dispatcher
