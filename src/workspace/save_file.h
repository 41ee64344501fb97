// The writers of save, one for each kind of target, and the driver that picks one.
#pragma once

#include <memory>
#include <string>

#include "korvex/io.h"

#include "workspace/name_filter.h"
#include "workspace/options.h"
#include "workspace/save_source.h"

/// In tenths, as the option -v7.3 needs them.
enum class WkdVersion { V4 = 40, V6 = 60, V7 = 70, V73 = 73 };

struct SaveOptions {
    FileFormat format = FileFormat::Unspecified;
    WkdVersion version = WkdVersion::V7;
    bool doublePrecision = false;
    bool tabs = false;
    bool append = false;
};

/// An empty name stands for the default file.
void runSaveFile(const std::string& fileName, const NameFilter& filter, const SaveOptions& options,
                 const SaveSource& source);

/// For other host libraries: every variable of the current workspace, as a WKD-file of exactly
/// that name. Exported under its C++ name.
void inSaveCurrentWorkspace(const char* fileName);

/// Serves one call: `open`, `write`, `closeChecked`. Its destructor closes what an error left open.
class ISaveFile {
public:
    /// `name` is as the user gave it, perhaps empty; `mode` is for `openFile`.
    ISaveFile(std::string name, std::string fullName, const char* mode)
        : name_(std::move(name)), fullName_(std::move(fullName)), mode_(mode) {}
    virtual ~ISaveFile();

    virtual void open() = 0;
    virtual void write(const NameFilter& filter, const SaveSource& source) = 0;
    void closeChecked();

protected:
    /// Resolves the full name, and tells the user of it when they gave none. Unless it appends,
    /// the stream is that of a new file, which replaces the old one when `closeChecked` succeeds.
    ioFile openFile();
    const std::string& fullName() const { return fullName_; }

private:
    /// False when what was written may not have arrived.
    virtual bool close() = 0;

    std::string name_;
    std::string fullName_;
    const char* mode_;
    bool opened_ = false;
    ioReplacement replacement_;
};

[[noreturn]] void cantWriteFile(const std::string& name);

std::unique_ptr<ISaveFile> makeSaveAscii(std::string name, std::string target,
                                         const SaveOptions& options);
std::unique_ptr<ISaveFile> makeSaveWKD(std::string name, std::string target,
                                       const SaveOptions& options);
std::unique_ptr<ISaveFile> makeSaveStdioWKD(WkdVersion version);
