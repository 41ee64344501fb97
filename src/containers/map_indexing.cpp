// m(key) = value, m(key) and m.name.
//
// The host describes an indexing by a struct array with one element a level, whose field "type" is
// "()", "{}" or ".", and whose field "subs" holds the cell of subscripts or the name.
#include <cstring>

#include "korvex/interpreter.h"

#include "containers/conversions.h"
#include "containers/map_class.h"

namespace Vantrel::KClassLibrary::KContainers {
namespace {

/// The fields of one level; null where missing or unset.
struct Level {
    // Both stay null for an empty struct array, so each user of a Level checks for null or goes
    // through kaOrEmpty before reading.
    const kaArray* type = nullptr;
    const kaArray* subs = nullptr;
};

/// The host's own structs have "type" and then "subs", which is seen without a search.
Level levelAt(const kaArray* levels, std::size_t level) {
    // Reading by field number works only when "type" is field 0 and "subs" is field 1. A struct
    // with the two the other way round, or with another field before them, falls through to the
    // lookup by name. Extra fields after the two do no harm.
    if (kaIsStruct(levels)) {
        const std::vector<std::string>& fields = kaGetFieldNames(levels);
        // The reference to five chars admits just four-letter literals with their terminator. The
        // size test comes before memcmp, which would otherwise read past a shorter field name.
        const auto isNamed = [&](std::size_t position, const char(&name)[5]) {
            return position < fields.size() && fields[position].size() == 4 &&
                   std::memcmp(fields[position].data(), name, 4) == 0;
        };
        if (isNamed(0, "type") && isNamed(1, "subs")) {
            return {kaGetFieldByNumber(levels, level, 0), kaGetFieldByNumber(levels, level, 1)};
        }
    }
    return {kaGetField(levels, level, "type"), kaGetField(levels, level, "subs")};
}

/// No fields when there is no first level.
Level firstLevel(const kaArray* levels) {
    // Element 0 does not exist in an empty struct array. The null fields returned instead make
    // typeOf raise its error about the missing type.
    return kaIsEmpty(levels) ? Level{} : levelAt(levels, 0);
}

bool isParentheses(std::u16string_view type) {
    return type.size() == 2 && type[0] == u'(' && type[1] == u')';
}

// Both m(1,2), with two subscripts, and m(), with an empty cell, fail the scalar test and raise
// the error. What comes back still belongs to the cell.
const kaArray* onlySubscript(const kaArray* subscripts) {
    if (!kaIsScalar(subscripts)) {
        kaErrMsgIdAndTxt("KORVEX:Containers:Map:IncorrectIndexing",
                         "Only one-dimensional indexing is supported.");
    }
    return cellElementOrEmpty(subscripts, 0);
}

void checkIsRow(const kaArray* levels) {
    // The callers count levels with kaGetN, so a 3x1 struct array would look like a single level
    // and the other two would be lost.
    if (kaGetNumberOfDimensions(levels) != 2 || kaGetM(levels) != 1) {
        kaErrMsgIdAndTxt("KORVEX:Containers:Map:Subsref:IncorrectStructSize",
                         "Subsref input parameter must be a 1xN structure array.");
    }
}

void callFunction(std::string_view name, OutputSlots outputs, Arguments arguments) {
    inCallFcn(static_cast<int>(outputs.size()), outputs.data(), static_cast<int>(arguments.size()),
              arguments.data(), name);
}

/// The key when the level is `(key)`, or else null.
const kaArray* keyAtLevel(const kaArray* levels, std::size_t level) {
    // Null means that the level is something other than `(key)`. A level like (1,2) does not give
    // null: it passes the tests here and then raises the error in onlySubscript. The class of the
    // type is tested before its characters are read.
    const Level fields = levelAt(levels, level);
    const kaArray* type = kaOrEmpty(fields.type);
    const kaArray* subscripts = kaOrEmpty(fields.subs);
    const bool isLookup = kaIsChar(type) && isParentheses(kaGetChars(type)) && kaIsCell(subscripts);
    return isLookup ? onlySubscript(subscripts) : nullptr;
}

/// Has the host apply all levels but the first to a value.
void indexFurther(OutputSlots outputs, ArrayPtr value, const kaArray* levels) {
    // Takes over `value` and frees it on return. After this check there are at least two levels,
    // since subsref calls here only when the levels are neither empty nor scalar.
    checkIsRow(levels);
    // Maps within Maps are followed here, or each would make its own copy of the levels to come.
    std::size_t next = 1;
    // The last level is always left for the call of subsref below. For m('a')('b').c there are 3
    // levels: if m('a') is a Map, 'b' is looked up at next = 1, and the loop ends at next = 2 with
    // ".c" remaining. It ends sooner at a value that is no Map or a level that is no lookup.
    for (; next + 1 < kaGetN(levels); ++next) {
        const auto* inner = omGetInstanceData<DictionaryWrapper>(value);
        const kaArray* key = inner ? keyAtLevel(levels, next) : nullptr;
        if (!key) break;
        // The lookup finishes before reset() lets go of the inner Map it reads from, so `inner`
        // and its dictionary are still alive during the call. Neither may be used after this line.
        value.reset(inner->dictionary().at(key));
    }
    const std::size_t count = kaGetN(levels) - next;
    // The loop stops with next at most N - 1, so at least one level is copied here. Level 0 and
    // those already followed are left out, because `value` is their result.
    const ArrayPtr remaining(kaCreateArrayLike(levels, {1, count}));
    kaCopyElements(remaining.get(), 0, levels, next, count);
    const kaArray* arguments[] = {value, remaining};
    callFunction("subsref", outputs, arguments);
}

/// The Map, and what a second level passes to the method that the first one names.
HostVector<const kaArray*> methodArguments(const kaArray* map, const kaArray* levels) {
    // m.keys gives {map}, and m.isKey('a') gives {map, 'a'}. Only the outer cell of subscripts is
    // opened, so m.values({'a'}) passes the inner cell on whole, as {map, {'a'}}.
    HostVector<const kaArray*> arguments{map};
    if (kaIsScalar(levels)) return arguments;

    checkIsRow(levels);
    if (kaGetN(levels) > 2) {
        kaErrMsgIdAndTxt("KORVEX:Containers:Map:subsref:IncorrectArguments",
                         "The results of a function call cannot be further indexed.");
    }
    // The type of the second level is not examined. A cell of subscripts is spread into one
    // argument each, while anything else, such as the name in m.keys.x, becomes a single argument.
    const kaArray* subscripts = kaOrEmpty(levelAt(levels, 1).subs);
    if (kaIsCell(subscripts)) {
        for (const kaArray* element : kaGetCells(subscripts)) {
            arguments.push_back(kaOrEmpty(element));
        }
    } else {
        arguments.push_back(subscripts);
    }
    return arguments;
}

struct DictionaryInsertMI final : DictionaryBaseMI {
    explicit DictionaryInsertMI(const oxs::COSClass& owner)
        : DictionaryBaseMI(
              owner, "subsasgn",
              Signature().input(mapType).input("struct").input("any").output(mapType)) {}

    bool isFirstArgDispatch() const override { return false; }

    void invoke(OutputSlots outputs, InputSlots inputs) const override {
        IDictionary& dictionary = dictionaryOfArgument(inputs);
        // All checks of the index happen here, before the output is made or the dictionary is
        // changed, so a malformed assignment has no effect on the Map.
        const kaArray* key = assignedKey(inputs);
        // First, so that running out of memory leaves the Map as it was.
        outputs[0] = kaCreateSharedDataCopy(inputs[0]);
        dictionary.insert(key, inputs[2]);
    }

    // Goes from the outside in: one level, then its type, then its subscripts. Each test makes the
    // next read possible, so their order matters.
    static const kaArray* assignedKey(InputSlots inputs) {
        const kaArray* levels = inputs[1];
        // m('a').b = 1 arrives with two levels and is turned down here. An empty struct array is
        // too, which makes reading level 0 below valid.
        if (!kaIsScalar(levels)) {
            kaErrMsgIdAndTxt("KORVEX:Containers:Map:subsasgn:WrongSize",
                             "Only one level of indexing is supported by a %s.",
                             classNameOf(inputs).c_str());
        }
        const Level first = levelAt(levels, 0);
        const kaArray* type = first.type;
        if (!type || !kaIsChar(type)) {
            kaErrMsgIdAndTxt("KORVEX:Containers:Map:subsasgn:TypeField",
                             "Subsasgn input structure must have the field 'type' containing a "
                             "character array.");
        }
        if (!isParentheses(kaGetChars(type))) {
            kaErrMsgIdAndTxt("KORVEX:Containers:Map:subsasgn:SmoothParenAssignmentOnly",
                             "Only '()' indexing is supported for assigning values into a %s.",
                             classNameOf(inputs).c_str());
        }
        const kaArray* subscripts = first.subs;
        if (!subscripts || !kaIsCell(subscripts)) {
            kaErrMsgIdAndTxt(
                "KORVEX:Containers:Map:subsasgn:SubsField",
                "Subsasgn input structure must have the field 'subs' containing a cell array.");
        }
        // This can still raise an error, as for m(1,2) = v, which has two subscripts.
        return onlySubscript(subscripts);
    }
};

// Takes the key itself as its second input, where subsref needs it wrapped in a struct of type and
// subs.
struct DictionaryAtMI final : DictionaryInvisibleMI {
    explicit DictionaryAtMI(const oxs::COSClass& owner)
        : DictionaryInvisibleMI(owner, "at",
                                Signature().input(mapType).input("any").output("any")) {}

    void invoke(OutputSlots outputs, InputSlots inputs) const override {
        outputs[0] = dictionaryOfArgument(inputs).at(inputs[1]);
    }
};

struct DictionarySubsrefMI final : DictionaryBaseMI {
    explicit DictionarySubsrefMI(const oxs::COSClass& owner)
        : DictionaryBaseMI(owner, "subsref",
                           Signature().input(mapType).input("struct").output("any").moreOutputs()) {
    }

    void invoke(OutputSlots outputs, InputSlots inputs) const override {
        const IDictionary& dictionary = dictionaryOfArgument(inputs);
        const kaArray* levels = inputs[1];
        // The test is made once and used twice: to skip the check for emptiness in the common case
        // of m(key), and to decide below whether anything is left to index.
        const bool oneLevel = kaIsScalar(levels);
        const Level first = oneLevel ? levelAt(levels, 0) : firstLevel(levels);
        const std::u16string_view type = typeOf(first);
        const kaArray* subscript = subscriptOf(first);

        // A name is dealt with before the test for parentheses, which would reject it. From here
        // on the type can only be "()".
        if (type == u".") return readMember(outputs, inputs[0], subscript, levels);
        if (!isParentheses(type)) {
            kaErrMsgIdAndTxt("KORVEX:Containers:Map:Subsref:LimitedIndexing",
                             "Only '()' indexing is supported by a %s.",
                             classNameOf(inputs).c_str());
        }
        // The result of at() is owned here and must be handed on at once: to an ArrayPtr when more
        // levels follow, or else to the output slot.
        kaArray* value = dictionary.at(subscript);
        if (!oneLevel) return indexFurther(outputs, ArrayPtr(value), levels);
        outputs[0] = value;
    }

    static std::u16string_view typeOf(Level level) {
        const kaArray* type = level.type;
        // The view points into the characters of the level's array, so it is valid only as long as
        // the levels are. The function has no return after the error, and so relies on
        // kaErrMsgIdAndTxt not coming back.
        if (type && kaIsChar(type)) return kaGetChars(type);
        kaErrMsgIdAndTxt(
            "KORVEX:Containers:Map:Subsref:NotACharacter",
            "Subsref input structure must have the field 'type' containing a character array.");
    }

    static const kaArray* subscriptOf(Level level) {
        const kaArray* subscripts = level.subs;
        // `(key)` has a cell here, which must hold one subscript, while `.name` has the text
        // itself, which is returned as it is.
        if (subscripts) return kaIsCell(subscripts) ? onlySubscript(subscripts) : subscripts;
        kaErrMsgIdAndTxt("KORVEX:Containers:Map:Subsref:NoSubsField",
                         "Subsref input structure must contain a 'subs' field.");
    }

    /// Calls a method, or reads a property; levels that follow a property are not looked at.
    void readMember(OutputSlots outputs, const kaArray* map, const kaArray* member,
                    const kaArray* levels) const {
        const std::string name = kaArrayToStdString(member);
        // Methods come first: a property that shares its name with a method of the class cannot be
        // reached this way. A name that is neither goes to the property read.
        if (owner().findMethods(name).empty()) {
            outputs[0] = kaGetPropertyShared(map, name);
        } else {
            auto arguments = methodArguments(map, levels);
            callFunction(name, outputs, arguments);
        }
    }
};

}  // namespace

void addIndexingMethods(oxs::COSClass& map) {
    addMethods<DictionaryInsertMI, DictionaryAtMI, DictionarySubsrefMI>(map);
}

}  // namespace Vantrel::KClassLibrary::KContainers
