// A fixture for tests of one file, "data", with K helpers to fill and read it.
#pragma once

#include <string>
#include <string_view>

#include "support/k_test.h"

namespace korvex::test {

/// Leaves no file open, and lets a case be one line about the file "data" and its identifier `f`.
class FileTest : public KTest {
protected:
    FileTest() {
        writeFile("status.k", "function code = status(f)\n[message, code] = ferror(f);\n");
        // Opens "data" afresh, holding these bytes.
        writeFile("holding.k",
                  "function f = holding(bytes, varargin)\n"
                  "fclose('all'); f = fopen('data', 'w'); fwrite(f, bytes); fclose(f);\n"
                  "f = fopen('data', varargin{:});\n");
        // Closes the file, and gives the bytes of "data" as a row.
        writeFile("contents.k",
                  "function bytes = contents(f)\n"
                  "fclose(f); f = fopen('data'); bytes = fread(f, [1 Inf]); fclose(f);\n");
    }
    ~FileTest() override { run("fclose('all');"); }
};

}  // namespace korvex::test
