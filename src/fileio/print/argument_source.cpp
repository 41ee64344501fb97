/*
 * Hands out array elements one by one as doubles, or as runs of text. Loading an array sets a
 * cursor on it; advancing or taking text moves the cursor and asks for the next argument when the
 * elements run out. The sequential source then loads the next array in its list, or null once the
 * list is empty, while the numbered source loads whichever array was selected.
 */
#include "fileio/print/argument_source.h"

#include <cstdint>

namespace Vantrel::FileIO {
namespace {

template <class T>
double readAsDouble(const void* data, std::size_t index) {
    // Integers of 64 bits beyond 2^53 may be rounded here.
    return static_cast<double>(static_cast<const T*>(data)[index]);
}

/// Any whole number of 32 bits passes for a character: that of its low 16 bits.
constexpr auto isCharacterCode = holdsExactly<std::int32_t>;

}  // namespace

void printfArgumentSource::loadArgument(const kaArray* argument) {
    argument_ = argument;
    elementCount_ = argument ? kaGetNumberOfElements(argument) : 0;
    unreadChars_ = isChar_ = argument && kaIsChar(argument);
    startAt(0, 1);
    // Cleared before the early return, so that it cannot point into an earlier array.
    doubles_ = nullptr;
    if (!argument) return;

    const ClassId id = kaGetClassID(argument);
    data_ = kaGetData(argument, id).data();
    if (id == ClassId::Double) doubles_ = static_cast<const double*>(data_);
    readElement_ = visitElementType(id, []<class T>(T) { return &readAsDouble<T>; });
}

// With 9 elements, a start at 1 and a stride of 3 visit 1, 4 and 7; index 10 is then past the end.
void printfArgumentSource::startAt(std::size_t first, std::size_t stride) {
    elementIndex_ = first;
    stride_ = stride;
    finished_ = false;
}

void printfArgumentSource::advance() {
    elementIndex_ += stride_;
    if (elementIndex_ >= elementCount_) nextArgument();
}

bool printfArgumentSource::holdsNonCharacter() const {
    return hasElement() && !isCharacterCode(element());
}

std::u16string_view printfArgumentSource::nextString() {
    if (!isLoaded()) throw PrintFailure{IoStatus::NotEnoughArguments};

    const bool wholeArgument = unreadChars_;
    std::u16string_view text;
    if (wholeArgument && stride_ == 1) {
        text = kaGetChars(argument_);
        // Characters after the first zero are dropped, since the whole argument is left below.
        text = text.substr(0, text.find(u'\0'));
    } else {
        text = takeCodes();
    }
    if (wholeArgument || !hasElement()) nextArgument();
    return text;
}

/// The run ends before a zero or a number that is no code. A zero on its own is the empty text.
std::u16string_view printfArgumentSource::takeCodes() {
    codes_.clear();
    for (; hasElement(); elementIndex_ += stride_) {
        const double code = element();
        if (code == 0 || !isCharacterCode(code)) break;
        // Going through int32_t keeps the conversion defined: 65601 becomes 65, whereas a direct
        // cast from double would be out of range.
        codes_.push_back(static_cast<char16_t>(static_cast<std::int32_t>(code)));
    }
    // Stepping over the element ensures progress: 65, 0, 66 gives "A", then an empty text, then
    // "B".
    if (codes_.empty()) elementIndex_ += stride_;
    return {codes_.data(), codes_.size()};
}

void printfArgumentSource::skipEmptyArgument() {
    if (elementCount_ != 0) throw PrintFailure{IoStatus::MatchingFailure};
    nextArgument();
}

printfSequentialArgumentSource::printfSequentialArgumentSource(Arguments arguments)
    : pending_(arguments) {
    nextArgument();
}

std::size_t printfSequentialArgumentSource::valuesLeft() const {
    std::size_t left = elementsLeft();
    for (const kaArray* argument : pending_) left += kaGetNumberOfElements(argument);
    return left;
}

void printfSequentialArgumentSource::nextArgument() {
    if (pending_.empty()) return loadArgument(nullptr);
    loadArgument(pending_.front());
    pending_ = pending_.subspan(1);
}

void printfNumberedArgumentSource::selectArgument(std::size_t number) {
    // Numbers start at 1; one out of range loads null, and the failure is thrown only when the
    // argument is used.
    loadArgument(number >= 1 && number <= arguments_.size() ? arguments_[number - 1] : nullptr);
}

// The cursor stays where it is, so one selected scalar can be read repeatedly.
void printfNumberedArgumentSource::advance() {
    if (!isLoaded()) throw PrintFailure{IoStatus::NumberedArgumentMissing};
    if (elementCount() != 1) throw PrintFailure{IoStatus::NumberedArgumentNotScalar};
}

printfMatrixArgumentSource::printfMatrixArgumentSource(const kaArray* matrix)
    : rows_(kaGetM(matrix)) {
    loadArgument(matrix);
}

}  // namespace Vantrel::FileIO
