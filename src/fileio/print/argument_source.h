// Where the conversions of a printf format get their values.
#pragma once

#include <cstddef>
#include <string_view>

#include "fileio/stream/io_status.h"
#include "frame/handler.h"

namespace Vantrel::FileIO {

/// Thrown to end the output. It is no error of the host's: the drivers catch it and report it.
struct PrintFailure {
    IoStatus status;
};

/// Whether `value` is a whole number in the range of T.
template <std::integral T>
bool holdsExactly(double value) {
    // Adding 1 is exact, or lost where the limit was rounded up to that very number already.
    using Limits = std::numeric_limits<T>;
    return value >= static_cast<double>(Limits::min()) &&
           value < static_cast<double>(Limits::max()) + 1 &&
           static_cast<double>(static_cast<T>(value)) == value;
}

/// A cursor over the elements of full, plain arrays. It reads real parts, in place, as doubles.
class printfArgumentSource {
public:
    virtual ~printfArgumentSource() = default;

    /// Whether the format has to be used again.
    virtual bool hasMore() const = 0;
    /// How many values are left to read, where the source can tell at little cost; else 0.
    virtual std::size_t valuesLeft() const { return 0; }
    /// Goes to the argument that a conversion names, counting from 1.
    virtual void selectArgument(std::size_t /*number*/) {}

    /// Whether there is an argument to read from, and it is char or empty.
    bool holdsText() const { return isLoaded() && (elementCount_ == 0 || isChar_); }
    /// Whether the argument is char, and none of it has been read as a number.
    bool holdsUnreadChars() const { return unreadChars_; }
    /// Whether the next element is a number that %s cannot take as the code of a character.
    bool holdsNonCharacter() const;

    /// Moves on, and is true, when the argument is empty or none is left.
    bool passOverEmpty() {
        if (elementCount_ != 0) return false;
        advance();
        return true;
    }
    double nextDouble() {
        if (!hasElement()) throw PrintFailure{IoStatus::NotEnoughArguments};
        unreadChars_ = false;
        const double value = element();
        advance();
        return value;
    }
    /// The text of one %s, valid until the next: the rest of a char argument, or a run of codes.
    std::u16string_view nextString();
    /// What a format without conversions does with an argument.
    void skipEmptyArgument();

protected:
    /// Goes to the first element of an argument. Null means that none is left.
    void loadArgument(const kaArray* argument);
    /// Has the cursor visit every `stride`th element from `first` on.
    void startAt(std::size_t first, std::size_t stride);

    bool isLoaded() const { return argument_ && !finished_; }
    std::size_t elementCount() const { return elementCount_; }
    /// The elements of the current argument that are still to be read, for a stride of 1.
    std::size_t elementsLeft() const { return hasElement() ? elementCount_ - elementIndex_ : 0; }
    void finishArgument() { finished_ = true; }

    /// Moves past an element that was read.
    virtual void advance();
    /// Moves past an argument that is used up.
    virtual void nextArgument() {}

private:
    bool hasElement() const { return isLoaded() && elementIndex_ < elementCount_; }
    double element() const {
        return doubles_ ? doubles_[elementIndex_] : readElement_(data_, elementIndex_);
    }
    std::u16string_view takeCodes();

    const kaArray* argument_ = nullptr;
    const void* data_ = nullptr;
    /// The same data, when it is double and so is read without a conversion.
    const double* doubles_ = nullptr;
    double (*readElement_)(const void* data, std::size_t index) = nullptr;
    std::size_t elementCount_ = 0;
    std::size_t elementIndex_ = 0;
    std::size_t stride_ = 1;
    bool isChar_ = false;
    bool unreadChars_ = false;
    bool finished_ = false;
    HostVector<char16_t> codes_;
};

/// All elements of all arguments, in storage order.
class printfSequentialArgumentSource final : public printfArgumentSource {
public:
    explicit printfSequentialArgumentSource(Arguments arguments);

    bool hasMore() const override { return isLoaded(); }
    std::size_t valuesLeft() const override;

private:
    void nextArgument() override;

    Arguments pending_;
};

/// For a format whose conversions name their arguments with "n$". It is used once.
class printfNumberedArgumentSource final : public printfArgumentSource {
public:
    explicit printfNumberedArgumentSource(Arguments arguments) : arguments_(arguments) {}

    bool hasMore() const override { return false; }
    void selectArgument(std::size_t number) override;

private:
    void advance() override;

    Arguments arguments_;
};

/// One row of a matrix at a time.
class printfMatrixArgumentSource final : public printfArgumentSource {
public:
    explicit printfMatrixArgumentSource(const kaArray* matrix);

    void startRow(std::size_t row) { startAt(row, rows_); }
    bool hasMore() const override { return isLoaded() && elementCount() > 0; }

private:
    void nextArgument() override { finishArgument(); }

    std::size_t rows_;
};

}  // namespace Vantrel::FileIO
