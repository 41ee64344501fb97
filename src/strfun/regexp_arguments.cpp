#include "strfun/regexp_arguments.h"

#include <algorithm>

#include "korvex/unicode.h"

namespace {

constexpr const char* invalidInputs = "KORVEX:REGEXP:invalidInputs";
constexpr const char* invalidOutputs = "KORVEX:REGEXP:invalidOutputs";

bool isOneText(const kaArray* array) {
    return kaIsChar(array) && kaGetM(array) <= 1;
}

void checkCellOfStrings(const kaArray* cell, const char* builtin) {
    for (const kaArray* element : kaGetCells(cell)) {
        if (element && !isOneText(element)) {
            kaErrMsgIdAndTxt(invalidInputs, "All cells for %s must be strings.", builtin);
        }
    }
}

}  // namespace

TextList::TextList(const kaArray* argument, Role role, const char* builtin) : array_(argument) {
    if (isCell()) {
        checkCellOfStrings(argument, builtin);
    } else if (!isOneText(argument)) {
        kaErrMsgIdAndTxt(invalidInputs,
                         "The %s argument (%s) must be a one-dimensional array of char or cell "
                         "arrays of strings.",
                         role.ordinal, role.name);
    }
}

std::u16string_view TextList::operator[](std::size_t index) const {
    const kaArray* text = isCell() ? kaGetCell(array_, index) : array_;
    return text ? kaGetChars(text) : std::u16string_view();
}

TextList::Results::Results(const TextList& texts)
    : inCell_(texts.isCell()),
      array_(inCell_ ? kaCreateCellArray(kaGetDimensions(texts.array_)) : nullptr) {}

void TextList::Results::set(std::size_t index, kaArray* result) {
    if (inCell_) {
        kaSetCell(array_.get(), index, result);
    } else {
        array_.reset(result);
    }
}

const TextList& checkPairing(const TextList& patterns, const TextList& others,
                             const char* othersName, const char* builtin) {
    if (patterns.size() == 1) return others.isCell() ? others : patterns;
    if (others.size() != 1 && others.size() != patterns.size()) {
        kaErrMsgIdAndTxt("KORVEX:REGEXP:vectorization",
                         "Multiple %s and patterns given to %s must have the same quantity.",
                         othersName, builtin);
    }
    return patterns;
}

HostVector<RE_Tree> compilePatterns(const TextList& patterns, RE_Flags flags, RE_Context& context) {
    HostVector<RE_Tree> trees;
    trees.reserve(patterns.size());
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        trees.emplace_back(patterns[i], flags, &context);
    }
    return trees;
}

std::string optionWord(const kaArray* argument, const char* builtin) {
    if (const auto word = kaArray2String(argument)) return utLowerCase(*word);
    kaErrMsgIdAndTxt(invalidInputs, "Additional arguments to %s must be numeric or strings.",
                     builtin);
}

void raiseInvalidOption(const std::string& word, const char* builtin) {
    kaErrMsgIdAndTxt(invalidInputs, "Invalid option for %s: %s.", builtin, word.c_str());
}

void RegexpOptions::addCommon(const std::string& word) {
    // clang-format off
    static constexpr Option common[] = {
        {"once", Group::Count},             {"all", Group::Count},
        {"matchcase", Group::Case},         {"ignorecase", Group::Case},
        {"dotall", Group::Dot},             {"dotexceptnewline", Group::Dot},
        {"stringanchors", Group::Anchors},  {"lineanchors", Group::Anchors},
        {"literalspacing", Group::Spacing}, {"freespacing", Group::Spacing},
        {"nowarnings", Group::Warnings},    {"warnings", Group::Warnings},
        {"evaluation", Group::Evaluation},  {"noevaluation", Group::Evaluation},
        {"dump", Group::None},
    };
    // clang-format on
    for (const Option& option : common) {
        if (word == option.name) return add(option.name, option.group);
    }
    raiseInvalidOption(word, builtin_);
}

void RegexpOptions::add(const char* name, Group group) {
    if (has(name)) {
        kaErrMsgIdAndTxt(invalidOutputs, "The '%s' option may only be specified once.", name);
    }
    const auto rival = std::ranges::find(given_, group, &Option::group);
    if (group != Group::None && rival != given_.end()) {
        kaErrMsgIdAndTxt(invalidOutputs,
                         "The '%s' option may not be used in conjunction with the '%s' option.",
                         name, rival->name);
    }
    given_.push_back({name, group});
}

bool RegexpOptions::has(std::string_view name) const noexcept {
    return std::ranges::any_of(given_, [&](const Option& option) { return option.name == name; });
}

RE_Flags RegexpOptions::flags(bool ignoreCaseByDefault) const noexcept {
    return {
        .ignoreCase = has("ignorecase") || (ignoreCaseByDefault && !has("matchcase")),
        .dotAll = !has("dotexceptnewline"),
        .lineAnchors = has("lineanchors"),
        .freeSpacing = has("freespacing"),
        .evaluation = !has("noevaluation"),
    };
}
