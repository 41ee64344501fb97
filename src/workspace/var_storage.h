// Where the listings find their variables: in a workspace, or in the directory of a data file.
#pragma once

#include <string>
#include <vector>

#include "korvex/interpreter.h"
#include "korvex/wkd.h"

#include "workspace/var_records.h"

class VarStorageType {
public:
    virtual ~VarStorageType() = default;

    virtual std::vector<StoredVariable> variables() = 0;
};

class VarTypeMemory final : public VarStorageType {
public:
    explicit VarTypeMemory(const inWorkspace& workspace) : workspace_(workspace) {}

    std::vector<StoredVariable> variables() override;

private:
    const inWorkspace& workspace_;
};

class VarTypeFile final : public VarStorageType {
public:
    /// Finds and opens the file, or raises an error.
    VarTypeFile(const std::string& fileName, bool globalOnly);

    /// Those before any damage, of which it warns.
    std::vector<StoredVariable> variables() override;

private:
    wkdHandle file_;
    bool globalOnly_;
};
