/*
 * Works out what a listing shows of a variable. The `WhosVar` constructor does this once, and the
 * text methods only format the result. An object whose class overloads `class` or `size` is asked
 * through that method if its value is in memory; otherwise the stored shape answers, or a
 * placeholder where only the object could tell. An error in `class` is swallowed, but one in
 * `size` reaches the caller.
 */
#include "workspace/var_records.h"

#include <cmath>
#include <limits>

#include "korvex/dispatcher.h"
#include "korvex/interpreter.h"

namespace {

bool overloads(const wkdShape& shape, std::string_view method) {
    return shape.classId == ClassId::Object && kdHasMethod(shape.objectClass, method);
}

ArrayPtr callMethod(std::string_view method, const kaArray* object) {
    return inCallForValue(method, {&object, 1});
}

/// Nothing when the method fails, or answers with something other than a name.
std::optional<std::string> overloadedClass(const kaArray* object) {
    const ErrorModeScope quiet(ErrorMode::Unrecorded);
    try {
        const ArrayPtr answer = callMethod("class", object);
        return kaIsEmpty(answer) ? "(unassigned)" : kaArray2String(answer);
    } catch (const Vantrel::System::IUserException&) {
        return std::nullopt;
    }
}

std::string findClassText(const StoredVariable& variable) {
    const wkdShape& shape = variable.shape;
    if (overloads(shape, "class")) {
        if (!variable.value) return "(unknown)";
        // When the method gives no usable name, the class recorded in the shape is used below.
        if (auto text = overloadedClass(variable.value)) return std::move(*text);
    }
    const std::string name =
        shape.classId == ClassId::Object ? shape.objectClass : kaClassIdToName(shape.classId);
    return name == "unknown" ? "(unassigned)" : name;
}

std::vector<double> sizeFromDimensions(const wkdShape& shape) {
    std::vector<double> size;
    for (const std::size_t dimension : shape.dimensions) {
        // A dimension at or above the maximum becomes infinity, which `entryText` shows as Inf.
        size.push_back(dimension < kaGetMaxNumberOfElements()
                           ? static_cast<double>(dimension)
                           : std::numeric_limits<double>::infinity());
    }
    return size;
}

std::vector<double> computeSize(const StoredVariable& variable) {
    if (overloads(variable.shape, "size")) {
        if (!variable.value) return {};
        const ArrayPtr answer = callMethod("size", variable.value);
        // Any other answer, such as a single number, is dropped in favour of the stored
        // dimensions.
        if (kaIsDouble(answer) && kaGetNumberOfElements(answer) > 1) {
            // The full copy lets a sparse answer be read as one run of elements, zeros included.
            const ArrayPtr full(kaCreateFullCopy(answer));
            const auto values = kaElements<double>(full);
            return {values.begin(), values.end()};
        }
    }
    return sizeFromDimensions(variable.shape);
}

std::string entryText(double entry) {
    if (std::isfinite(entry)) return utSprintf("%.0f", entry);
    return std::isnan(entry) ? "NaN" : "Inf";
}

}  // namespace

// A value in memory is measured now; for a file the recorded byte count is taken.
WhosVar::WhosVar(const StoredVariable& variable)
    : BaseVar(variable.identity),
      bytes(variable.value ? kaGetNumberOfBytes(variable.value) : variable.savedBytes),
      className(findClassText(variable)),
      size(computeSize(variable)),
      global(variable.kind == VariableKind::Global),
      persistent(variable.kind == VariableKind::Persistent),
      sparse(variable.shape.sparse),
      complex(variable.shape.complex) {}

// Sizes 2, 3, 4 give "2" and "x3x4"; four dimensions give "4" and "-D"; an unknown size gives ""
// and "-".
std::pair<std::string, std::string> WhosVar::sizeText() const {
    if (size.empty()) return {"", "-"};
    if (size.size() > 3) return {std::to_string(size.size()), "-D"};
    std::string rest;
    for (const double entry : std::span(size).subspan(1)) rest += 'x' + entryText(entry);
    return {entryText(size[0]), rest};
}

std::string WhosVar::attributesText() const {
    std::string text;
    const auto add = [&](bool present, const char* word) {
        // The separator goes in only once there is text, as in "global, sparse".
        if (present) text.append(text.empty() ? "" : ", ").append(word);
    };
    add(global, "global");
    add(persistent, "persistent");
    add(sparse, "sparse");
    add(complex, "complex");
    return text;
}
