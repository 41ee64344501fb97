// The size and skip arguments of the reading and writing builtins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "korvex/ka.h"

namespace Vantrel::FileIO {

/// The error that a bad argument raises.
struct AttributeError {
    const char* identifier;
    const char* message;

    [[noreturn]] void raise() const { kaSimpleErrMsgIdAndTxt(identifier, message); }
};

/// The first element of a numeric array other than uint64, if it is a whole number in range.
std::optional<std::int64_t> numericScalarToInt64(const kaArray* array);

/// The first element of a double array that is not empty, and `fallback` for any other array.
double scalarOrDefault(const kaArray* value, double fallback);

/// An argument that is parsed first and complained about later, in its handler's order.
class NumericAttr {
public:
    void checkValid() const {
        if (error_) error_->raise();
    }

protected:
    void invalidate(const AttributeError& error) { error_ = &error; }

private:
    const AttributeError* error_ = nullptr;
};

/// How much to read: a count, Inf, [rows columns] or [rows Inf]. By default, everything.
class SizeAttribute : public NumericAttr {
public:
    void setFromArray(const kaArray* array);

    std::size_t rows() const { return rows_; }
    /// 0 when everything is to be read.
    std::size_t columns() const { return columns_; }
    bool isPair() const { return pair_; }
    bool readsAll() const { return readAll_; }
    bool readsNothing() const { return !readAll_ && rows_ * columns_ == 0; }

private:
    bool setCount(double count);
    bool setPair(double rows, double columns);

    std::size_t rows_ = 1;
    std::size_t columns_ = 0;
    bool pair_ = false;
    bool readAll_ = true;
};

/// The gap between groups of elements: in bytes, or in bits for a bit precision.
class SkipAttribute : public NumericAttr {
public:
    void setFromArray(const kaArray* array);

    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0;
};

}  // namespace Vantrel::FileIO
