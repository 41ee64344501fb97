// Variables, and the values that evaluation passes around.
#pragma once

#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "korvex/ka.h"

namespace korvex::interpreter {

class Variable;

/// An array that is either owned, or borrowed so that reading a variable copies nothing.
class Value {
public:
    Value(ArrayPtr array) : array_(array), owner_(std::move(array)) {}
    /// Borrows from a variable that has a value.
    explicit Value(Variable& variable);
    /// Borrows an array that is sure to outlive the value.
    static Value view(const kaArray* array) { return Value(array, nullptr); }

    Value(Value&& other) noexcept
        : array_(other.array_),
          owner_(std::move(other.owner_)),
          lender_(std::exchange(other.lender_, nullptr)) {}
    Value& operator=(Value other) noexcept {
        std::swap(array_, other.array_);
        std::swap(owner_, other.owner_);
        std::swap(lender_, other.lender_);
        return *this;
    }
    ~Value();

    operator const kaArray*() const { return array_; }
    bool isBorrowedFrom(const Variable& variable) const { return lender_ == &variable; }

    /// An element or field of this value; an unset one reads as [].
    Value part(const kaArray* innerOrNull) const {
        const kaArray* inner = kaOrEmpty(innerOrNull);
        return owner_ ? Value(share(inner)) : Value(inner, lender_);
    }

    ArrayPtr take() && { return owner_ ? std::move(owner_) : share(array_); }

    static ArrayPtr share(const kaArray* array) { return ArrayPtr(kaCreateSharedDataCopy(array)); }

private:
    Value(const kaArray* array, Variable* lender);

    const kaArray* array_;
    ArrayPtr owner_;
    Variable* lender_ = nullptr;
};

template <class T>
using ShortVector = boost::container::small_vector<T, 3>;

using Values = ShortVector<Value>;

/// The storage of a variable. An array that is on loan never changes and stays alive, even when
/// the variable is set in the meantime, as by `eval(code)` where the code assigns to `code`.
class Variable {
public:
    Variable() = default;
    Variable(const Variable&) = delete;

    /// Null when there is no value.
    const kaArray* get() const { return value_; }

    VariableKind kind() const { return kind_; }
    void setKind(VariableKind kind) { kind_ = kind; }

    /// Null clears the variable.
    void set(ArrayPtr value) {
        if (loans_ > 0 && value_) retired_.push_back(std::move(value_));
        value_ = std::move(value);
        if (kind_ != VariableKind::Local && value_) kaSetVariableKind(value_.get(), kind_);
    }

    /// The array to change in place; null when there is no value.
    kaArray* writable() {
        if (loans_ > 0 && value_) set(Value::share(value_));
        return value_.get();
    }

private:
    friend class Value;

    ArrayPtr value_;
    std::vector<ArrayPtr> retired_;
    int loans_ = 0;
    VariableKind kind_ = VariableKind::Local;
};

inline Value::Value(Variable& variable) : Value(variable.get(), &variable) {}

inline Value::Value(const kaArray* array, Variable* lender) : array_(array), lender_(lender) {
    if (lender_) ++lender_->loans_;
}

inline Value::~Value() {
    if (lender_ && --lender_->loans_ == 0) lender_->retired_.clear();
}

/// The arrays of a list of values, as a gateway takes them.
class ArgumentList {
public:
    explicit ArgumentList(const Values& values) : arrays_(values.begin(), values.end()) {}

    operator std::span<const kaArray*>() { return {arrays_.data(), arrays_.size()}; }
    operator std::span<const kaArray* const>() const { return {arrays_.data(), arrays_.size()}; }

private:
    ShortVector<const kaArray*> arrays_;
};

}  // namespace korvex::interpreter
