// The streams of the identifiers 0, 1 and 2, which stand for the command window.
#pragma once

#include "fileio/stream/file_stream.h"

namespace Vantrel::FileIO {

/// The command window's input. It has no position, and every transfer raises an error.
class screenStreamBase : public fileStream {
public:
    explicit screenStreamBase(const FilePermission& permission);

    std::size_t read(std::size_t count, void* buffer, std::size_t elemSize) override;
    std::optional<std::int64_t> getPosition() override { return -1; }
    bool setPosition(std::int64_t) override { return false; }
    std::optional<std::int64_t> size() override;
    bool flush() override;
    bool isScreen() const override { return true; }

protected:
    void underflow(std::size_t atLeast) override;
    std::size_t writeBytes(std::string_view bytes) override;
};

/// Prints what is written, all but NUL bytes, to the command window.
class outputScreenStream : public screenStreamBase {
public:
    using screenStreamBase::screenStreamBase;

    bool flush() override { return true; }

protected:
    std::size_t writeBytes(std::string_view bytes) override;
};

/// The same on standard error.
class stdErrStream final : public outputScreenStream {
public:
    using outputScreenStream::outputScreenStream;

private:
    std::size_t writeBytes(std::string_view bytes) override;
};

}  // namespace Vantrel::FileIO
