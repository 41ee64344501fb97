/*
 * Parses the machine format and permission arguments, and words their errors. `setFromArray`
 * stores the text and lets the virtual `parse` judge it, but raises nothing; that waits until
 * `check` calls `raise`. A permission picks its error while parsing, whereas a machine format
 * builds its message from the text and the host's list of formats.
 */
#include "fileio/stream/char_attributes.h"

#include <string_view>

#include "korvex/unicode.h"

namespace Vantrel::FileIO {
namespace {

constexpr AttributeError badPermission{"KORVEX:badpermission_ka", "Invalid permission."};
constexpr AttributeError unknownMode{
    "KORVEX:fopen:IncorrectFileMode",
    "The file mode for fopen can not contain modes other than r, w, a, +, b, A, W or t."};
constexpr AttributeError conflictingModes{
    "KORVEX:fopen:ConflictingExclusiveFileModes",
    "The file mode for fopen must contain exactly one of the modes 'r', 'w' or 'a'."};

char letterOf(DataSizeType format) {
    switch (format) {
        case DataSizeType::LittleEndian: return 'l';
        case DataSizeType::BigEndian: return 'b';
        case DataSizeType::LittleEndian64: return 'a';
        case DataSizeType::BigEndian64: return 's';
    }
    return '\0';
}

}  // namespace

void CharAttrValidator::setFromArray(const kaArray* array) {
    auto text = kaArray2String(array);
    // The text is kept even if parsing then refuses it, so that `raise` can quote it. An array
    // that is not text leaves `text_` as it was.
    if (text) text_ = std::move(*text);
    valid_ = text && parse();
}

bool MachineFormat::parse() {
    // Case is ignored for the comparison only; `text_` keeps the caller's spelling.
    const std::string name = utLowerCase(text_);
    if (name == "n" || name == "native") {
        format_ = utGetDataSizeType();
        return true;
    }
    for (const DataSizeType format : utGetDataSizeTypes()) {
        if (name == std::string{letterOf(format)} || name == utGetDataSizeTypeName(format)) {
            format_ = format;
            return true;
        }
    }
    return false;
}

void MachineFormat::raise() const {
    std::string accepted = "native (n)";
    const auto formats = utGetDataSizeTypes();
    for (const DataSizeType format : formats) {
        // The last name is joined with " or ", the others with commas.
        accepted.append(format == formats.back() ? " or " : ", ");
        accepted.append(utGetDataSizeTypeName(format)).append(" (");
        accepted.append(1, letterOf(format)).append(")");
    }
    if (text_.empty()) {
        kaErrMsgIdAndTxt("KORVEX:badMachineFormat", "The machine format must be %s.",
                         accepted.c_str());
    }
    kaErrMsgIdAndTxt("KORVEX:badMachineFormat", "Unknown machine format '%s': use %s.",
                     text_.c_str(), accepted.c_str());
}

FilePermission::FilePermission(Mode mode)
    : CharAttrValidator(badPermission, {static_cast<char>(mode)}), mode_(mode) {}

bool FilePermission::parse() {
    const auto holdsAnyOf = [this](std::string_view letters) {
        return text_.find_first_of(letters) != std::string::npos;
    };
    // An empty text is refused here too, since `npos` is not 0. The order of the checks picks the
    // error: "x" is a bad permission, "rx" an unknown mode, "rw" a conflict.
    if (text_.find_first_of("rwaWA") != 0) return refuse(badPermission);
    if (text_.find_first_not_of("rwab+AWt") != std::string::npos) return refuse(unknownMode);

    const bool read = holdsAnyOf("r");
    const bool write = holdsAnyOf("wW");
    const bool append = holdsAnyOf("aA");
    // The flags add up as 0 or 1 each, so "rw" gives 2 and is refused, while 'w' and 'W' together
    // count once.
    if (read + write + append != 1) return refuse(conflictingModes);

    mode_ = read ? Mode::Read : write ? Mode::Write : Mode::Append;
    update_ = holdsAnyOf("+");
    // A capital letter selects the same mode as its small one, but turns automatic flushing off.
    autoFlush_ = !holdsAnyOf("WA");
    // Text mode changes nothing, so a file does not report it.
    if (holdsAnyOf("t")) text_.erase(text_.find('t'), 1);
    return true;
}

// Built from the parsed mode, not from the text: "A" gives "ab", and "w+" gives "w+b".
std::string FilePermission::buildMode() const {
    return static_cast<char>(mode_) + std::string(update_ ? "+b" : "b");
}

}  // namespace Vantrel::FileIO
