// Saving matrices as rows of numbers in a text file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cmath>

#include "workspace/save_file.h"

namespace {

struct FieldFormat {
    std::size_t width;
    int decimals;
};

// The longest number takes 15 characters, as in -1.2345678e-100, so at least one leading space
// keeps fields apart even without tabs. By the same count the double format uses at most 24 of its
// 25.
constexpr FieldFormat singleFormat{16, 7};
constexpr FieldFormat doubleFormat{25, 16};

/// Room for the widest field and a tab.
using FieldBuffer = std::array<char, doubleFormat.width + 1>;

/// The number as `%*.*e` prints it, but with NaN and the infinities as K writes them.
std::string_view formatField(double number, FieldFormat format, bool tab, FieldBuffer& field) {
    FieldBuffer digits;
    // NaN is tested first: it compares false with 0, so the sign test alone would call it Inf.
    std::string_view text = std::isnan(number) ? "NaN" : number < 0 ? "-Inf" : "Inf";
    if (std::isfinite(number)) {
        text = {digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), number,
                                             std::chars_format::scientific, format.decimals)
                                   .ptr};
    }
    field.fill(' ');
    // Aligns to the right: 1.5 in the single format is 1.5000000e+00, 13 characters, and starts at
    // index 3. Text longer than the width would make the unsigned subtraction wrap round.
    std::ranges::copy(text, &field[format.width - text.size()]);
    // The tab is always stored; the length returned, 16 or 17 in the single format, decides
    // whether it belongs to the field.
    field[format.width] = '\t';
    return {field.data(), format.width + tab};
}

/// Warns of what will be missing from the file; false when that is the whole variable.
bool checkWritable(const kaArray* value, const char* name) {
    if (!(kaIsDouble(value) || kaIsChar(value)) || kaGetNumberOfDimensions(value) > 2) {
        kaWarningMsgIdAndTxt("KORVEX:save:unsupportedTypeForAsciiFile",
                             "Attempt to write an unsupported data type to an ASCII file.\n"
                             "\tVariable '%s' not written to file.",
                             name);
        return false;
    }
    if (kaIsSparse(value)) {
        kaWarningMsgIdAndTxt("KORVEX:save:sparseUnsupportedForAsciiFile",
                             "Saving sparse arrays to an ASCII file is unsupported.\n"
                             "\tVariable '%s' not written to file.",
                             name);
        return false;
    }
    if (kaIsComplex(value)) {
        kaWarningMsgIdAndTxt("KORVEX:save:imaginaryDataIgnoredForAsciiFile",
                             "Imaginary part of complex variable '%s' not saved to ASCII file.",
                             name);
    }
    return true;
}

class SaveAscii final : public ISaveFile {
public:
    SaveAscii(std::string name, std::string target, const SaveOptions& options)
        : ISaveFile(std::move(name), std::move(target), options.append ? "ab" : "wb"),
          format_(options.doublePrecision ? doubleFormat : singleFormat),
          tabs_(options.tabs),
          append_(options.append) {}

    ~SaveAscii() override {
        // The stream is closed before the cut, because fclose flushes what is still buffered and
        // would lengthen the file again.
        if (stream_) std::fclose(stream_.release());
        cutBack();
    }

    void open() override {
        stream_ = openFile();
        // A failed append is cut back, so that no part of a number is left for load to read.
        struct stat status {};
        if (append_ && fstat(fileno(stream_.get()), &status) == 0) {
            // A duplicate descriptor outlives fclose, so the file can still be cut when closing
            // the stream is what failed.
            appendedTo_ = FileDescriptor(fcntl(fileno(stream_.get()), F_DUPFD_CLOEXEC, 0));
            oldLength_ = status.st_size;
        }
    }

    /// The file has no names, so the order of the requests is all that tells its parts apart.
    void write(const NameFilter& filter, const SaveSource& source) override {
        std::setlocale(LC_NUMERIC, "C");
        if (filter.requests().empty()) writeMatching(filter, source);
        // Asking for b and then a writes the rows of b first, and a variable that two requests
        // match is written twice.
        for (const Request& request : filter.requests()) {
            writeMatching(NameFilter({request.text}, request.regexp), source);
        }
    }

private:
    void writeMatching(const NameFilter& filter, const SaveSource& source) {
        std::vector<SaveSource::Variable> variables = source.collect(filter);
        // Within one request the order is by name; variables of the same name keep the source's
        // order.
        std::ranges::stable_sort(variables, {}, &SaveSource::Variable::name);
        for (const auto& [name, value] : variables) writeAsciiVariable(value, name);
    }

    void writeAsciiVariable(const kaArray* value, const std::string& name) {
        if (!checkWritable(value, name.c_str())) return;
        // Characters are written as their codes: 'A' is 65, hence 6.5000000e+01.
        kaIsChar(value) ? writeRows<char16_t>(value) : writeRows<double>(value);
    }

    template <class T>
    void writeRows(const kaArray* matrix) {
        const auto data = kaElements<T>(matrix);
        const std::size_t rows = kaGetM(matrix);
        FieldBuffer field;
        for (std::size_t row = 0; row < rows; ++row) {
            // Elements lie column by column, so a row is read in steps of `rows`: for 2 by 3, row
            // 0 takes elements 0, 2, 4 and row 1 takes 1, 3, 5. With no rows nothing is written; a
            // 3-by-0 matrix gives three empty lines.
            for (std::size_t i = row; i < data.size(); i += rows) {
                put(formatField(data[i], format_, tabs_, field));
            }
            put("\n");
        }
    }

    void put(std::string_view text) {
        utLongjmpIfInterruptPending();
        std::fwrite(text.data(), 1, text.size(), stream_.get());
        // Text still in the stream's buffer can fail later, which is why `close` tests fclose as
        // well.
        if (std::ferror(stream_.get())) cantWriteFile(fullName());
    }

    bool close() override {
        const bool closed = std::fclose(stream_.release()) == 0;
        // Dropping the descriptor makes the append final. After a failure it stays, `closeChecked`
        // raises the error, and the destructor cuts the file back.
        if (closed) appendedTo_ = FileDescriptor();
        return closed;
    }

    void cutBack() {
        if (appendedTo_) static_cast<void>(ftruncate(appendedTo_.get(), oldLength_));
        appendedTo_ = FileDescriptor();
    }

    ioFile stream_;
    FieldFormat format_;
    bool tabs_;
    bool append_;
    FileDescriptor appendedTo_;  ///< Until an append is complete.
    off_t oldLength_ = 0;
};

}  // namespace

std::unique_ptr<ISaveFile> makeSaveAscii(std::string name, std::string target,
                                         const SaveOptions& options) {
    return std::make_unique<SaveAscii>(std::move(name), std::move(target), options);
}
