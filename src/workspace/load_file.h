// The readers of load, one for each kind of source.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "korvex/io.h"

#include "workspace/load_destination.h"
#include "workspace/name_filter.h"

/// Serves one call: `open`, `read`, `closeChecked`. Its destructor closes what an error left open.
class ILoadFile {
public:
    explicit ILoadFile(std::string name) : name_(std::move(name)) {}
    virtual ~ILoadFile() = default;

    virtual void open() = 0;
    virtual void read(const NameFilter& filter, LoadDestination& destination) = 0;
    void closeChecked();

protected:
    const std::string& name() const { return name_; }

private:
    /// False when it fails.
    virtual bool close() = 0;

    std::string name_;
};

[[noreturn]] void cantReadFile(const std::string& name);

/// The matrix is named after `typedName`, the file's name as the user gave it.
std::unique_ptr<ILoadFile> makeLoadAscii(ioFile stream, std::string fullName,
                                         std::string_view typedName);
std::unique_ptr<ILoadFile> makeLoadWKD(std::string fullName);
std::unique_ptr<ILoadFile> makeLoadStdinWKD();
