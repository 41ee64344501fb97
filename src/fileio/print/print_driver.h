// Runs a printf format over the values of a call.
#pragma once

#include <cstddef>
#include <string_view>

#include "fileio/print/format_parser.h"

namespace Vantrel::FileIO {

class printDriver {
public:
    /// The format has had its escapes replaced, and must outlive the driver.
    printDriver(std::u16string_view format, std::string_view idPrefix)
        : parser_(format, {.idPrefix = idPrefix}) {}

    /// Prints the format again and again until the values, which are full and plain arrays, are
    /// used up. Returns what ended the output early, or `Ok`.
    IoStatus run(PrintOutput output, Arguments values) const;

private:
    IoStatus printAll(PrintOutput& output, printfArgumentSource&& source) const;
    void expectPasses(PrintOutput& output, std::size_t firstPass,
                      const printfArgumentSource& source) const;

    PrintFormatParser parser_;
};

}  // namespace Vantrel::FileIO
