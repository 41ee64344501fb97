// The arguments of the file builtins that are short texts with a grammar of their own.
#pragma once

#include <string>

#include "korvex/ka.h"
#include "korvex/machine_format.h"

#include "fileio/stream/numeric_attributes.h"

namespace Vantrel::FileIO {

/// A text argument that is parsed first and complained about later, in its handler's order.
/// As it stands it accepts any text.
class CharAttrValidator {
public:
    explicit CharAttrValidator(const AttributeError& error, std::string text = {})
        : text_(std::move(text)), error_(&error) {}
    virtual ~CharAttrValidator() = default;

    /// An array that is not char makes the attribute invalid.
    void setFromArray(const kaArray* array);
    /// Raises the attribute's error unless it is valid.
    void check() const {
        if (!valid_) raise();
    }

    const std::string& text() const { return text_; }

protected:
    CharAttrValidator() = default;

    /// Takes in `text_`, and returns whether it is valid.
    virtual bool parse() { return true; }
    [[noreturn]] virtual void raise() const { error_->raise(); }

    /// Makes a more specific error the one to raise, and returns false.
    bool refuse(const AttributeError& error) {
        error_ = &error;
        return false;
    }

    std::string text_;

private:
    const AttributeError* error_ = nullptr;
    bool valid_ = true;
};

/// A letter, "native", or the name of one of the host's formats. By default, the native one.
class MachineFormat : public CharAttrValidator {
public:
    DataSizeType format() const { return format_; }

private:
    bool parse() override;
    /// Names the text that was refused, and those that would do.
    [[noreturn]] void raise() const override;

    DataSizeType format_ = utGetDataSizeType();
};

/// The permission argument of fopen, such as "r", "w+" or "A".
class FilePermission : public CharAttrValidator {
public:
    enum class Mode : char { Read = 'r', Write = 'w', Append = 'a' };

    explicit FilePermission(Mode mode = Mode::Read);

    Mode mode() const { return mode_; }
    bool isUpdate() const { return update_; }
    bool canWrite() const { return mode_ != Mode::Read || update_; }
    /// Whether every fprintf and fwrite is passed on to the system at once.
    bool autoFlush() const { return autoFlush_; }

    /// The mode for the C library, which is always binary.
    std::string buildMode() const;

private:
    bool parse() override;

    Mode mode_;
    bool update_ = false;
    bool autoFlush_ = true;
};

}  // namespace Vantrel::FileIO
