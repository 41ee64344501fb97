// The precision argument of fread and fwrite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "korvex/elements.h"
#include "korvex/machine_format.h"

#include "fileio/stream/char_attributes.h"

namespace Vantrel::FileIO {

/// How one element lies in a file.
struct PrecisionType {
    /// The smallest class that holds it. Char goes through the file's encoding.
    ClassId classId = ClassId::Uint8;
    /// "noconvert": the elements are the bytes of an array, as they lie in memory.
    bool raw = false;
    /// N of "bitN" and "bitNinM"; 0 for a named type.
    int bits = 0;
    /// M of "bitNinM", whose low N bits hold the value; 0 for the other forms.
    int unitBits = 0;

    int paddingBits() const { return unitBits == 0 ? 0 : unitBits - bits; }
    bool isSigned() const;
};

/// `[*]type`, `[N*]type`, and for reading `[N*]type=>class`. By default, bytes read as doubles.
class PrecisionString : public CharAttrValidator {
public:
    enum class Use { Reading, Writing };

    PrecisionString(Use use, DataSizeType format);

    const PrecisionType& fileType() const { return fileType_; }
    /// The class that fread gives.
    ClassId resultClass() const { return resultClass_; }
    DataSizeType format() const { return format_; }
    /// The number of elements between two skips.
    std::size_t repeat() const { return repeat_; }

private:
    bool parse() override;
    bool parseRepeat(std::string_view& text);
    bool parseResultClass(std::string_view text);

    Use use_;
    DataSizeType format_;
    PrecisionType fileType_;
    ClassId resultClass_ = ClassId::Double;
    std::size_t repeat_ = 1;
};

}  // namespace Vantrel::FileIO
