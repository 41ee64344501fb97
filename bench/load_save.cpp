#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <span>

#include <zstd.h>

#include "korvex/io.h"

#include "workload.h"

namespace korvex::bench {
namespace {

/// Like a measurement: a slow wave with noise, to three decimals.
ArrayPtr measurements(std::size_t rows, std::size_t columns) {
    ArrayPtr matrix(kaCreateDoubleMatrix(rows, columns));
    std::mt19937_64 random;
    std::normal_distribution<double> noise;
    double phase = 0;
    for (double& value : kaWritableElements<double>(matrix.get())) {
        value = std::round(1000 * (100 * std::sin(phase += 1e-4) + noise(random))) / 1000;
    }
    return matrix;
}

void save(const char* file, const kaArray* value, const char* option) {
    const ArrayPtr record(kaCreateStructMatrix(1, 1, {"x"}));
    kaSetField(record.get(), 0, "x", kaCreateSharedDataCopy(value));
    Builtin("save").call(0, {textArray(file), textArray("-fromstruct"), record, textArray(option)});
}

ArrayPtr load(const char* file) {
    return Builtin("load")({textArray(file)});
}

/// load -ascii, against reading the file whole and parsing it with from_chars into the matrix.
class LoadAscii final : public Workload {
public:
    explicit LoadAscii(std::size_t count) {
        save("numbers.txt", measurements(count / columns, columns), "-ascii");
    }

    void run() override { loaded_ = load("numbers.txt"); }

    void runBaseline() override {
        const HostString bytes = fileBytes("numbers.txt");
        const char* const end = bytes.data() + bytes.size();
        const auto rows = static_cast<std::size_t>(std::ranges::count(bytes, '\n'));
        const auto* firstEnd =
            static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size()));
        const std::size_t width = numbersIn(bytes.data(), firstEnd ? firstEnd : end);
        expected_.reset(kaCreateUninitNumericArray({rows, width}, ClassId::Double));
        const auto values = kaWritableElements<double>(expected_.get());

        const char* next = bytes.data();
        for (std::size_t row = 0; row < rows; ++row) {
            for (std::size_t column = 0; column < width; ++column) {
                next = std::find_if_not(next, end, isBlank);
                const auto [after, error] = std::from_chars(next, end, values[column * rows + row]);
                if (error != std::errc()) return expected_.reset();
                next = after;
            }
        }
    }

    bool agrees() override {
        return kaGetM(loaded_) == kaGetM(expected_) && kaGetN(loaded_) == kaGetN(expected_) &&
               std::ranges::equal(kaElements<double>(loaded_), kaElements<double>(expected_));
    }

    void discardResults() override {
        loaded_.reset();
        expected_.reset();
    }

private:
    static constexpr std::size_t columns = 10;

    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    static std::size_t numbersIn(const char* line, const char* end) {
        std::size_t count = 0;
        for (const char* next = std::find_if_not(line, end, isBlank); next != end;
             next = std::find_if_not(std::find_if(next, end, isBlank), end, isBlank)) {
            ++count;
        }
        return count;
    }

    ArrayPtr loaded_;
    ArrayPtr expected_;
};

/// Version 7 against one zstd stream at the same level, through a buffer that stays in the cache.
class Version7 : public Workload {
public:
    explicit Version7(std::size_t bytes)
        : data_(measurements(bytes / sizeof(double), 1)), values_(kaElements<double>(data_)) {}

protected:
    void saveWkd() { save("data.wkd", data_, "-v7"); }
    void loadWkd() { loaded_ = load("data.wkd"); }

    /// Replaces the file as save does: a new one that reaches the disk, renamed over the old.
    void compress() {
        const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(),
                                                                           ZSTD_freeCCtx);
        ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, 1);
        ioFile file = ioFopen(".data.zst.new", "wb");
        ZSTD_inBuffer in{values_.data(), values_.size_bytes(), 0};
        for (std::size_t left = 1; left > 0 && !ZSTD_isError(left);) {
            ZSTD_outBuffer out{buffer_.data(), buffer_.size(), 0};
            left = ZSTD_compressStream2(context.get(), &out, &in, ZSTD_e_end);
            std::fwrite(buffer_.data(), 1, out.pos, file.get());
        }
        std::fflush(file.get());
        fdatasync(fileno(file.get()));
        file.reset();
        std::rename(".data.zst.new", "data.zst");
        const FileDescriptor folder(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        fsync(folder.get());
    }

    void decompress() {
        const std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context(ZSTD_createDCtx(),
                                                                           ZSTD_freeDCtx);
        const ioFile file = ioFopen("data.zst", "rb");
        // From the host's heap, whose large pages would otherwise decide the comparison.
        expected_.reset(kaCreateUninitNumericArray({values_.size(), 1}, ClassId::Double));
        ZSTD_outBuffer out{kaWritableElements<double>(expected_.get()).data(), values_.size_bytes(),
                           0};
        while (const std::size_t count =
                   std::fread(buffer_.data(), 1, buffer_.size(), file.get())) {
            for (ZSTD_inBuffer in{buffer_.data(), count, 0}; in.pos < in.size;) {
                if (ZSTD_isError(ZSTD_decompressStream(context.get(), &out, &in))) return;
            }
        }
    }

    bool bothAreTheData() const {
        return std::ranges::equal(kaElements<double>(kaGetField(loaded_, 0, "x")), values_) &&
               std::ranges::equal(kaElements<double>(expected_), values_);
    }

    void discardResults() override {
        loaded_.reset();
        expected_.reset();
    }

private:
    ArrayPtr data_;
    std::span<const double> values_;
    std::vector<char> buffer_ = std::vector<char>(1 << 20);
    ArrayPtr loaded_;
    ArrayPtr expected_;
};

/// Both sides replace a file that is there, as a save usually does.
class SaveVersion7 final : public Version7 {
public:
    explicit SaveVersion7(std::size_t bytes) : Version7(bytes) {
        saveWkd();
        compress();
    }

    void run() override { saveWkd(); }
    void runBaseline() override { compress(); }

    bool agrees() override {
        loadWkd();
        decompress();
        return bothAreTheData();
    }
};

class LoadVersion7 final : public Version7 {
public:
    explicit LoadVersion7(std::size_t bytes) : Version7(bytes) {
        saveWkd();
        compress();
    }

    void run() override { loadWkd(); }
    void runBaseline() override { decompress(); }
    bool agrees() override { return bothAreTheData(); }
};

const Registered<LoadAscii> loadAscii({"load-ascii", "from_chars of the file", 1'000'000, 1.3});
const Registered<SaveVersion7> saveVersion7({"save-v7", "zstd, fwrite and sync", 128 << 20, 1.1});
const Registered<LoadVersion7> loadVersion7({"load-v7", "fread and zstd", 128 << 20, 1.1});

}  // namespace
}  // namespace korvex::bench
